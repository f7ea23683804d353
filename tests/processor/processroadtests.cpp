// The processing road of AGain::process: parameter queues, buses, silence, bypass,
// kernel selection and meter reporting.

#include "tests/processor/processortesthelpers.h"

#include "entry/ids.h"

#include "gtest/gtest.h"

#include <cmath>
#include <limits>

namespace Vastor
{
namespace Test
{
namespace
{

using Reports = std::map<ParamID, std::vector<double>>;
// Put into the sent meters, where it makes every comparison with it false.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN ();

class ProcessRoad : public ::testing::Test
{
protected:
	// Each test gets its own initialised processor.
	void SetUp () override { gain = makeInitialisedGain (&host); }

	void setSent (float a, float b, float c, float d)
	{
		gain->sentMeterValues[0] = a;
		gain->sentMeterValues[1] = b;
		gain->sentMeterValues[2] = c;
		gain->sentMeterValues[3] = d;
	}

	// A copy of the four values, so it can be compared after later processing.
	std::vector<float> sent () const { return {gain->sentMeterValues, gain->sentMeterValues + 4}; }

	HostApplication host;
	IPtr<AGain> gain;
};

//------------------------------------------------------------------------
// Parameter changes
//------------------------------------------------------------------------
TEST_F (ProcessRoad, LastPointOfAQueueLandsInItsFieldAndNothingElseMoves)
{
	struct Case
	{
		ParamID id;
		// A member pointer, so one loop covers every float parameter.
		float AGain::*field;
	};
	const Case cases[] = {{kWidenId, &AGain::fWiden},     {kFreqId, &AGain::fFreq},
	                      {kColorId, &AGain::fColor},     {kFocusId, &AGain::fFocus},
	                      {kDynamicId, &AGain::fDynamic}, {kCheckMonoId, &AGain::fCheckMono},
	                      {kModeId, &AGain::fMode},       {kSizeId, &AGain::fSize}};
	// Carries more digits than a float holds: the field must equal this last point rounded to
	// float.
	const double last = 0.123456789012345;
	for (const auto& c : cases)
	{
		SCOPED_TRACE (c.id);
		auto fresh = makeInitialisedGain (&host);
		TestBlock<float> block (8);
		// Without inputs the block ends after the parameters, so only the queue affects the state.
		block.data.numInputs = 0; // parameters only
		// Three points in the queue; only the last may land.
		block.setParam (c.id, {0.9, 0.05, last});
		const auto before = snapshot (*fresh);
		// Kept so it can be restored, after which the snapshot shows whether any other value
		// moved.
		const float old = (*fresh).*(c.field);

		EXPECT_EQ (fresh->process (block.data), kResultOk);

		EXPECT_EQ ((*fresh).*(c.field), static_cast<float> (last));
		(*fresh).*(c.field) = old;
		EXPECT_EQ (snapshot (*fresh), before);
	}
}

TEST_F (ProcessRoad, SwitchesAreReadAgainstOneHalf)
{
	// Just above 0.5 in double precision, but 0.5 once rounded to single precision.
	const double aboveHalfInDouble = 0.5 + 1e-10;
	// Confirms the premise: rounding to float turns this value into exactly 0.5.
	ASSERT_EQ (static_cast<float> (aboveHalfInDouble), 0.5f);
	const double aboveHalfInFloat = 0.5000001;
	ASSERT_GT (static_cast<float> (aboveHalfInFloat), 0.5f);

	struct Case
	{
		ParamID id;
		double value;
		bool bypass;
		bool bypGroup;
	};
	// Bypass is compared in double (0.5 + 1e-10 turns it on). The bypass group is compared after
	// rounding to float, so that value leaves it off and 0.5000001 turns it on. 0.5 itself turns
	// neither on.
	const Case cases[] = {
	    {kBypassId, 0.5, false, false},
	    {kBypassId, aboveHalfInDouble, true, false},
	    {kBypassId, 1.0, true, false},
	    {kBypGroupId, 0.5, false, false},
	    {kBypGroupId, aboveHalfInDouble, false, false},
	    {kBypGroupId, aboveHalfInFloat, false, true},
	    {kBypGroupId, 1.0, false, true},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE (::testing::Message () << c.id << " = " << c.value);
		auto fresh = makeInitialisedGain (&host);
		TestBlock<float> block (8);
		// Without outputs the block ends after applying the parameters.
		block.data.numOutputs = 0;
		block.setParam (c.id, {c.value});
		fresh->process (block.data);
		EXPECT_EQ (fresh->bBypass, c.bypass);
		EXPECT_EQ (fresh->bBypGroup, c.bypGroup);

		// and back off with 0
		block.clearChanges ();
		// Both switches must go off again at 0.
		block.setParam (c.id, {0.});
		fresh->process (block.data);
		EXPECT_FALSE (fresh->bBypass);
		EXPECT_FALSE (fresh->bBypGroup);
	}
}

TEST_F (ProcessRoad, EmptyQueuesAndUnknownIdsChangeNothing)
{
	TestBlock<float> block (8);
	block.data.numInputs = 0;
	int32 index = 0;
	// Adds a queue for the width that holds no points at all.
	block.inChanges.addParameterData (kWidenId, index); // a queue without points
	// The group, the four meters and IDs that name no parameter must all be ignored.
	for (ParamID id : {ParamID (kGroupId), ParamID (kInLevelLId), ParamID (kInLevelRId),
	                   ParamID (kTrafoLevelLId), ParamID (kTrafoLevelRId), ParamID (8),
	                   ParamID (1999), ParamID (2001)})
		block.setParam (id, {0.9});
	// Nonzero sent meters, so any meter reset would show in the snapshot.
	setSent (0.1f, 0.2f, 0.3f, 0.4f);
	const auto before = snapshot (*gain);

	EXPECT_EQ (gain->process (block.data), kResultOk);
	EXPECT_EQ (snapshot (*gain), before);
}

TEST_F (ProcessRoad, MissingParameterChangesAreSkipped)
{
	TestBlock<float> block (8);
	block.data.inputParameterChanges = nullptr;
	block.data.numInputs = 0;
	const auto before = snapshot (*gain);
	EXPECT_EQ (gain->process (block.data), kResultOk);
	EXPECT_EQ (snapshot (*gain), before);
}

//------------------------------------------------------------------------
// Blocks that end early
//------------------------------------------------------------------------
TEST_F (ProcessRoad, BlockWithoutABusAppliesParametersAndTouchesNothingElse)
{
	struct Case
	{
		int32 numInputs;
		int32 numOutputs;
	};
	for (const auto& c : {Case{0, 1}, Case{1, 0}, Case{0, 0}})
	{
		SCOPED_TRACE (::testing::Message () << c.numInputs << " in, " << c.numOutputs << " out");
		auto fresh = makeInitialisedGain (&host);
		// A nonzero value that must survive, since a block without a bus reaches no meter stage.
		fresh->sentMeterValues[1] = 0.25f;
		TestBlock<float> block (16);
		block.fillInputs (0.5f);
		// Filled with 7, so any write to the outputs shows.
		for (auto& channel : block.outputs)
			std::fill (channel.begin (), channel.end (), 7.f);
		// An arbitrary flag pattern that must come back unchanged.
		block.outBus.silenceFlags = 0x5;
		block.data.numInputs = c.numInputs;
		block.data.numOutputs = c.numOutputs;
		block.setParam (kWidenId, {0.75});
		const auto inputs = block.inputs;

		EXPECT_EQ (fresh->process (block.data), kResultOk);

		EXPECT_EQ (fresh->fWiden, 0.75f);
		EXPECT_EQ (block.inputs, inputs);
		for (const auto& channel : block.outputs)
			EXPECT_EQ (channel, std::vector<float> (16, 7.f));
		EXPECT_EQ (block.outBus.silenceFlags, 0x5u);
		EXPECT_TRUE (block.reported ().empty ());
		EXPECT_EQ (fresh->sentMeterValues[1], 0.25f);
	}
}

TEST_F (ProcessRoad, BusWithoutChannelsIsPassedOver)
{
	TestBlock<float> block (64);
	// Zero channels with null buffers: nothing may be read, written or reported.
	block.inBus.numChannels = 0;
	block.outBus.numChannels = 0;
	block.inBus.channelBuffers32 = nullptr;
	block.outBus.channelBuffers32 = nullptr;
	setSent (0.1f, 0.2f, 0.3f, 0.4f);

	EXPECT_EQ (gain->process (block.data), kResultOk);
	EXPECT_TRUE (block.reported ().empty ());
	EXPECT_EQ (sent (), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
}

//------------------------------------------------------------------------
// Silence and bypass, for both sample widths
//------------------------------------------------------------------------
template <typename SampleT>
class ProcessRoadWidth : public ProcessRoad
{
};
using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE (ProcessRoadWidth, SampleTypes);

// With nothing ringing, a block flagged silent on every channel passes the kernel by: its
// separate outputs are cleared, the flags go out with them, and the meters report what the
// kernel reports for a block of zeros without flags.
TYPED_TEST (ProcessRoadWidth, SilentInputOfAKernelAtRestClearsOutputsAndMetersAsZerosDo)
{
	const int32 n = 32;
	// Fed an unflagged block of zeros, as the reference for the flagged block.
	auto twin = makeInitialisedGain (&this->host);
	TestBlock<TypeParam> block (n);
	TestBlock<TypeParam> zeros (n);
	for (auto& channel : block.outputs)
		std::fill (channel.begin (), channel.end (), TypeParam (9));
	// Both channels are flagged silent.
	block.inBus.silenceFlags = 0x3;
	for (AGain* g : {this->gain.get (), twin.get ()})
	{
		g->sentMeterValues[0] = 0.1f;
		g->sentMeterValues[1] = 0.2f;
		g->sentMeterValues[2] = 0.3f;
		g->sentMeterValues[3] = 0.4f;
	}
	// An unchanged write index afterwards shows that the kernel was skipped.
	const auto kernelBefore = this->gain->kernel.writeIndex;

	EXPECT_EQ (this->gain->process (block.data), kResultOk);
	EXPECT_EQ (twin->process (zeros.data), kResultOk);

	EXPECT_EQ (block.outBus.silenceFlags, 0x3u);
	for (const auto& channel : block.outputs)
		EXPECT_EQ (channel, std::vector<TypeParam> (n, TypeParam (0)));
	// Neither block's inputs were filled, so both processors saw the same signal.
	EXPECT_EQ (block.inputs, zeros.inputs);
	EXPECT_FALSE (block.reported ().empty ());
	EXPECT_EQ (block.reported (), zeros.reported ());
	EXPECT_EQ (this->sent (),
	           std::vector<float> (twin->sentMeterValues, twin->sentMeterValues + 4));
	EXPECT_EQ (this->gain->kernel.writeIndex, kernelBefore) << "the kernel did not run";
}

TYPED_TEST (ProcessRoadWidth, SilentInputInPlaceIsLeftAsItIs)
{
	TestBlock<TypeParam> block (32, 2, true);
	block.fillInputs (0.5);
	block.inBus.silenceFlags = 0x3;
	const auto inputs = block.inputs;
	EXPECT_EQ (this->gain->process (block.data), kResultOk);
	EXPECT_EQ (block.inputs, inputs);
	EXPECT_EQ (block.outBus.silenceFlags, 0x3u);
}

TYPED_TEST (ProcessRoadWidth, EitherBypassCopiesExactlyAndReportsZeroMetersOnce)
{
	for (ParamID id : {ParamID (kBypassId), ParamID (kBypGroupId)})
	{
		for (bool inPlace : {false, true})
		{
			SCOPED_TRACE (::testing::Message () << "id " << id << (inPlace ? " in place" : ""));
			auto fresh = makeInitialisedGain (&this->host);
			fresh->sentMeterValues[0] = 0.5f;
			fresh->sentMeterValues[2] = 0.25f;
			fresh->sentMeterValues[3] = 0.75f;
			TestBlock<TypeParam> block (48, 2, inPlace);
			block.fillInputs (TypeParam (-0.3));
			// The smallest subnormal must be copied bit for bit, not flushed to zero.
			block.inputs[1][5] = std::numeric_limits<TypeParam>::denorm_min ();
			// Flags set on the outputs beforehand, which the bypass must clear.
			block.outBus.silenceFlags = 0x3;
			block.setParam (id, {1.});
			const auto inputs = block.inputs;

			EXPECT_EQ (fresh->process (block.data), kResultOk);

			EXPECT_EQ (block.inputs, inputs);
			if (!inPlace)
			{
				EXPECT_EQ (block.outputs, inputs);
			}
			EXPECT_EQ (block.outBus.silenceFlags, 0u);
			// `sentMeterValues[1]` started at 0, so only the three meters that held a nonzero
			// value report the drop to 0.
			EXPECT_EQ (
			    block.reported (),
			    (Reports{{kInLevelLId, {0.}}, {kTrafoLevelLId, {0.}}, {kTrafoLevelRId, {0.}}}));

			// the next bypassed block has nothing new to report
			block.clearChanges ();
			// Every sent meter is now 0, so the bypass has nothing new to report.
			EXPECT_EQ (fresh->process (block.data), kResultOk);
			EXPECT_TRUE (block.reported ().empty ());
			for (float value : fresh->sentMeterValues)
				EXPECT_EQ (value, 0.f);
		}
	}
}

// The width of a channel follows the block, not an older processing set-up.
TYPED_TEST (ProcessRoadWidth, BypassCopyUsesTheBlocksOwnSampleWidth)
{
	// The set-up names the other sample width, so a copy that followed the set-up would use the
	// wrong element size.
	ProcessSetup setup{kRealtime, sizeof (TypeParam) == sizeof (float) ? kSample64 : kSample32, 64,
	                   44100.};
	ASSERT_EQ (this->gain->setupProcessing (setup), kResultOk);
	this->gain->bBypass = true;

	const int32 n = 16;
	// Extra slots after the block; they must keep their value 3.
	const int32 guard = 16;
	TestBlock<TypeParam> block (n);
	block.fillInputs (0.25);
	for (auto& channel : block.outputs)
		channel.assign (n + guard, TypeParam (3)); // room past the block that must stay as it is
	// `assign` may reallocate, so the output pointers are bound again.
	for (size_t c = 0; c < 2; ++c)
		block.outPtrs[c] = block.outputs[c].data ();

	EXPECT_EQ (this->gain->process (block.data), kResultOk);
	for (size_t c = 0; c < 2; ++c)
	{
		EXPECT_EQ (
		    std::vector<TypeParam> (block.outputs[c].begin (), block.outputs[c].begin () + n),
		    block.inputs[c]);
		EXPECT_EQ (std::vector<TypeParam> (block.outputs[c].begin () + n, block.outputs[c].end ()),
		           std::vector<TypeParam> (guard, TypeParam (3)));
	}
}

//------------------------------------------------------------------------
// Kernel and meter reports
//------------------------------------------------------------------------
// A block of no samples still runs the kernel, which then measures (0, 0.5, 0, 0.5).
TEST_F (ProcessRoad, MetersAreReportedOnlyWhenTheyChange)
{
	TestBlock<float> block (0);
	EXPECT_EQ (gain->process (block.data), kResultOk);
	const double half = 0.5;
	// Only the two meters of 0.5 differ from the starting 0s, so only they are reported.
	EXPECT_EQ (block.reported (), (Reports{{kInLevelRId, {half}}, {kTrafoLevelRId, {half}}}));
	EXPECT_EQ (sent (), (std::vector<float>{0.f, 0.5f, 0.f, 0.5f}));

	block.clearChanges ();
	// Same meters again: nothing to report.
	EXPECT_EQ (gain->process (block.data), kResultOk);
	EXPECT_TRUE (block.reported ().empty ());
}

TEST_F (ProcessRoad, EachMeterIsComparedWithItsOwnLastReport)
{
	struct Case
	{
		float sent[4];
		Reports expected;
	};
	const Case cases[] = {
	    // input balance changed, output balance kept its value
	    {{0.f, 0.3f, 0.f, 0.5f}, {{kInLevelRId, {0.5}}}},
	    // a NaN on either side of a comparison reports nothing for that id
	    {{kNaN, kNaN, 0.f, 0.f}, {{kTrafoLevelRId, {0.5}}}},
	    {{0.9f, 0.5f, 0.f, 0.5f}, {{kInLevelLId, {0.}}}},
	};
	for (const auto& c : cases)
	{
		setSent (c.sent[0], c.sent[1], c.sent[2], c.sent[3]);
		TestBlock<float> block (0);
		EXPECT_EQ (gain->process (block.data), kResultOk);
		EXPECT_EQ (block.reported (), c.expected);
		EXPECT_EQ (sent (), (std::vector<float>{0.f, 0.5f, 0.f, 0.5f}));
	}
}

TEST_F (ProcessRoad, MetersAreRememberedWithoutOutputChanges)
{
	TestBlock<float> block (0);
	// Without output changes the meters are still stored as sent.
	block.data.outputParameterChanges = nullptr;
	EXPECT_EQ (gain->process (block.data), kResultOk);
	EXPECT_EQ (sent (), (std::vector<float>{0.f, 0.5f, 0.f, 0.5f}));

	// not retried: the next block with output changes has nothing new
	block.data.outputParameterChanges = &block.outChanges;
	EXPECT_EQ (gain->process (block.data), kResultOk);
	EXPECT_TRUE (block.reported ().empty ());
}

TEST_F (ProcessRoad, ReportsTheKernelsMetersOfARealBlock)
{
	TestBlock<float> block (256);
	block.fillInputs (0.2f);
	// A real signal must clear the flags set beforehand.
	block.outBus.silenceFlags = 0x3;
	EXPECT_EQ (gain->process (block.data), kResultOk);
	EXPECT_EQ (block.outBus.silenceFlags, 0u);

	Reports expected;
	const ParamID ids[4] = {kInLevelLId, kInLevelRId, kTrafoLevelLId, kTrafoLevelRId};
	for (int k = 0; k < 4; ++k)
	{
		// The sent meters start at 0, so only nonzero meters are expected in the report.
		if (gain->meterValues[k] != 0.f)
			expected[ids[k]] = {static_cast<double> (gain->meterValues[k])};
		EXPECT_EQ (gain->sentMeterValues[k], gain->meterValues[k]);
	}
	EXPECT_FALSE (expected.empty ());
	EXPECT_EQ (block.reported (), expected);
}

// The block's own sample size picks the kernel: a 64-bit block gives what a 32-bit block
// of the same signal gives, to single precision.
TEST_F (ProcessRoad, BlockSampleSizeChoosesTheKernel)
{
	for (float mode : {0.f, 0.1f, 0.7f, 1.f})
	{
		SCOPED_TRACE (mode);
		auto g32 = makeInitialisedGain (&host);
		auto g64 = makeInitialisedGain (&host);
		TestBlock<float> b32 (128);
		TestBlock<double> b64 (128);
		b32.fillInputs (0.3f);
		// The double inputs take the float values, so both kernels see identical samples.
		for (size_t c = 0; c < 2; ++c)
			for (size_t i = 0; i < 128; ++i)
				b64.inputs[c][i] = b32.inputs[c][i];
		b32.setParam (kModeId, {mode});
		b64.setParam (kModeId, {mode});

		EXPECT_EQ (g32->process (b32.data), kResultOk);
		EXPECT_EQ (g64->process (b64.data), kResultOk);

		for (size_t c = 0; c < 2; ++c)
			for (size_t i = 0; i < 128; ++i)
				EXPECT_NEAR (b64.outputs[c][i], b32.outputs[c][i], 1e-5) << c << ":" << i;
		for (int k = 0; k < 4; ++k)
			EXPECT_NEAR (g64->meterValues[k], g32->meterValues[k], 1e-5);
	}
}

} // namespace
} // namespace Test
} // namespace Vastor
