// The bundle given what real hosts, projects and other programs hand over: numbers that are
// not finite in state streams, parameter queues and display calls, malformed UTF-16 in text
// messages, and blocks whose channels have no buffers. None of it may throw out of the
// plug-in, crash the host, or leave a parameter or the sound non-finite.

#include "tests/host/activeprocessor.h"
#include "tests/host/guardedchannels.h"
#include "tests/host/hostfixture.h"
#include "tests/processor/bytestream.h"
#include "tests/processor/testblock.h"

#include "entry/ids.h"

#include "gtest/gtest.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Vastor
{
namespace Test
{
namespace
{

constexpr double kInf = std::numeric_limits<double>::infinity ();
const double kNonFinite[] = {std::numeric_limits<double>::quiet_NaN (), kInf, -kInf};

// The ids of the state's nine fields, in stream order; the fifth is the Bypass integer.
constexpr ParamID kStateIds[9] = {kWidenId,   kFreqId,      kColorId, kFocusId, kBypassId,
                                  kDynamicId, kCheckMonoId, kModeId,  kSizeId};
constexpr int kBypassField = 4;

// A processor state with `value` in every float field and bypass 0, except `other` in field
// `field`.
std::vector<uint8_t> stateWith (float value, int field = -1, float other = 0.f)
{
	std::vector<uint8_t> bytes;
	for (int i = 0; i < 9; ++i)
	{
		if (i == kBypassField)
			appendLE32 (bytes, 0);
		else
			appendFloatLE (bytes, i == field ? other : value);
	}
	return bytes;
}

std::vector<uint8_t> stateOf (IComponent& component)
{
	auto stream = owned (new ByteStream ());
	EXPECT_EQ (component.getState (stream), kResultOk);
	return stream->bytes;
}

std::vector<ParamID> parameterIds (IEditController& controller)
{
	std::vector<ParamID> ids;
	for (int32 i = 0; i < controller.getParameterCount (); ++i)
	{
		ParameterInfo info{};
		EXPECT_EQ (controller.getParameterInfo (i, info), kResultOk);
		ids.push_back (info.id);
	}
	return ids;
}

// Every parameter holds a finite value and shows it as text.
void expectEveryParameterFiniteAndShown (IEditController& controller)
{
	for (ParamID id : parameterIds (controller))
	{
		const ParamValue value = controller.getParamNormalized (id);
		EXPECT_TRUE (std::isfinite (value)) << "parameter " << id;
		String128 text{};
		EXPECT_EQ (controller.getParamStringByValue (id, value, text), kResultOk)
		    << "parameter " << id;
	}
}

//------------------------------------------------------------------------
// The controller
//------------------------------------------------------------------------
TEST (HostHostileInput, NonFiniteFieldsOfTheProcessorsStateLeaveTheirParametersAsTheyWere)
{
	PluginPair pair;
	ASSERT_TRUE (pair.valid ());
	IEditController& controller = *pair.controller;
	for (int field = 0; field < 9; ++field)
	{
		if (field == kBypassField)
			continue;
		for (double bad : kNonFinite)
		{
			SCOPED_TRACE (::testing::Message () << "field " << field << " holds " << bad);
			ASSERT_EQ (controller.setComponentState (streamWith (stateWith (0.25f))), kResultOk);
			EXPECT_EQ (controller.setComponentState (
			               streamWith (stateWith (0.75f, field, static_cast<float> (bad)))),
			           kResultOk);
			for (int i = 0; i < 9; ++i)
			{
				if (i != kBypassField)
				{
					EXPECT_EQ (controller.getParamNormalized (kStateIds[i]),
					           i == field ? 0.25 : 0.75)
					    << "field " << i;
				}
			}
			expectEveryParameterFiniteAndShown (controller);
		}
	}
}

TEST (HostHostileInput, NoParameterTakesANonFiniteValue)
{
	PluginPair pair;
	ASSERT_TRUE (pair.valid ());
	IEditController& controller = *pair.controller;
	for (ParamID id : parameterIds (controller))
	{
		ASSERT_EQ (controller.setParamNormalized (id, 0.3), kResultOk);
		const ParamValue before = controller.getParamNormalized (id);
		for (double bad : kNonFinite)
		{
			EXPECT_EQ (controller.setParamNormalized (id, bad), kResultFalse) << id << " " << bad;
			EXPECT_EQ (controller.getParamNormalized (id), before) << id << " " << bad;
		}
	}
	expectEveryParameterFiniteAndShown (controller);
}

// Every value a host may ask about: a non-finite one has no text, any other shows as the
// value of the range nearest to it (the list parameters would otherwise index past their
// entries, and huge numbers would not fit the text).
TEST (HostHostileInput, DisplayTextForAnyValueNeverThrows)
{
	PluginPair pair;
	ASSERT_TRUE (pair.valid ());
	IEditController& controller = *pair.controller;
	const double outside[] = {-0.5, -1e300, 1.5, 1e300,
	                          -std::numeric_limits<double>::denorm_min ()};
	for (ParamID id : parameterIds (controller))
	{
		SCOPED_TRACE (id);
		String128 shown{};
		for (double bad : kNonFinite)
			EXPECT_EQ (controller.getParamStringByValue (id, bad, shown), kResultFalse) << bad;

		String128 atZero{};
		String128 atOne{};
		ASSERT_EQ (controller.getParamStringByValue (id, 0., atZero), kResultOk);
		ASSERT_EQ (controller.getParamStringByValue (id, 1., atOne), kResultOk);
		for (double value : outside)
		{
			ASSERT_EQ (controller.getParamStringByValue (id, value, shown), kResultOk) << value;
			EXPECT_EQ (Vastor::Test::text (shown), Vastor::Test::text (value < 0. ? atZero : atOne))
			    << value;
		}
	}
}

// Texts a host may pass on from a user: words the scan reads as numbers, overflowing numbers
// and malformed UTF-16 (which the SDK's conversion would throw on).
TEST (HostHostileInput, ValueFromTextNeverThrowsAndIsNeverNonFinite)
{
	PluginPair pair;
	ASSERT_TRUE (pair.valid ());
	IEditController& controller = *pair.controller;
	struct Case
	{
		std::u16string text;
		bool refusedByAll;
	};
	const Case cases[] = {{u"nan", true},
	                      {u"-NaN", true},
	                      {std::u16string{u'5', 0xDC00}, true},
	                      {std::u16string{0xD800}, true},
	                      {std::u16string{u'a', 0xD800, u'b'}, true},
	                      {u"inf", false},
	                      {u"-infinity", false},
	                      {u"1e999", false},
	                      {u"banana", false},
	                      {u"", false}};
	for (ParamID id : parameterIds (controller))
	{
		for (const auto& c : cases)
		{
			SCOPED_TRACE (::testing::Message () << "parameter " << id << ", case " << &c - cases);
			std::u16string copy = c.text;
			ParamValue value = 0.125;
			const tresult result = controller.getParamValueByString (
			    id, reinterpret_cast<TChar*> (copy.data ()), value);
			if (result == kResultTrue)
			{
				EXPECT_TRUE (std::isfinite (value));
			}
			else
			{
				EXPECT_EQ (value, 0.125) << "no value on refusal";
			}
			if (c.refusedByAll)
			{
				EXPECT_EQ (result, kResultFalse);
			}
		}
		ParamValue value = 0.;
		EXPECT_EQ (controller.getParamValueByString (id, nullptr, value), kResultFalse);
	}
	ParamValue fifty = 0.;
	TChar text[] = u"50";
	EXPECT_EQ (controller.getParamValueByString (kWidenId, text, fifty), kResultTrue);
	EXPECT_EQ (fifty, 0.5);
}

// Malformed UTF-16 in a "TextMessage" arrives as an empty text on both sides.
TEST (HostHostileInput, MalformedTextMessagesArriveEmpty)
{
	PluginPair pair;
	ASSERT_TRUE (pair.valid ());
	auto controllerPoint = U::cast<IConnectionPoint> (pair.controller);
	auto processorPoint = U::cast<IConnectionPoint> (pair.component);
	ASSERT_TRUE (controllerPoint && processorPoint);
	struct Receiver
	{
		IConnectionPoint* point;
		const char* prefix;
	};
	const std::u16string malformed[] = {{u'a', 0xDC00}, {0xD800}, {0xDBFF, u'x', u'y'}};
	for (const Receiver& r : {Receiver{controllerPoint, "[AGainController] received: "},
	                          Receiver{processorPoint, "[AGain] received: "}})
	{
		for (const auto& text : malformed)
		{
			auto message = owned (new HostMessage ());
			message->setMessageID ("TextMessage");
			message->getAttributes ()->setString ("Text",
			                                      reinterpret_cast<const TChar*> (text.c_str ()));
			::testing::internal::CaptureStderr ();
			EXPECT_EQ (r.point->notify (message), kResultOk);
			EXPECT_EQ (::testing::internal::GetCapturedStderr (), std::string (r.prefix) + "\n");
		}
		auto message = owned (new HostMessage ());
		message->setMessageID ("TextMessage");
		message->getAttributes ()->setString ("Text", STR16 ("abc"));
		::testing::internal::CaptureStderr ();
		EXPECT_EQ (r.point->notify (message), kResultOk);
		EXPECT_EQ (::testing::internal::GetCapturedStderr (), std::string (r.prefix) + "abc\n");
		EXPECT_EQ (r.point->notify (nullptr), kInvalidArgument);
	}
}

//------------------------------------------------------------------------
// The processor
//------------------------------------------------------------------------
class HostProcessorHostile : public ::testing::Test
{
protected:
	void SetUp () override
	{
		ASSERT_TRUE (pair.valid ());
		ProcessSetup setup{kRealtime, kSample32, 256, 44100.};
		ASSERT_EQ (pair.processor->setupProcessing (setup), kResultOk);
		ASSERT_EQ (pair.component->setActive (true), kResultOk);
		pair.processor->setProcessing (true);
	}
	void TearDown () override
	{
		pair.processor->setProcessing (false);
		pair.component->setActive (false);
	}

	// Processes blocks of finite audio; true when every output sample was finite.
	bool finiteBlocks (int count)
	{
		bool finite = true;
		for (int n = 0; n < count; ++n)
		{
			TestBlock<float> block (256);
			block.fillInputs (0.125f * static_cast<float> (n + 1));
			EXPECT_EQ (pair.processor->process (block.data), kResultOk);
			for (const auto& channel : block.outputs)
				for (float s : channel)
					finite = finite && std::isfinite (s);
		}
		return finite;
	}

	PluginPair pair;
};

TEST_F (HostProcessorHostile, NonFiniteStateFieldsAreNotTaken)
{
	IComponent& component = *pair.component;
	for (int field = 0; field < 9; ++field)
	{
		if (field == kBypassField)
			continue;
		for (double bad : kNonFinite)
		{
			SCOPED_TRACE (::testing::Message () << "field " << field << " holds " << bad);
			ASSERT_EQ (component.setState (streamWith (stateWith (0.25f))), kResultOk);
			EXPECT_EQ (component.setState (
			               streamWith (stateWith (0.75f, field, static_cast<float> (bad)))),
			           kResultOk);
			EXPECT_EQ (stateOf (component), stateWith (0.75f, field, 0.25f));
			EXPECT_TRUE (finiteBlocks (2));
		}
	}
}

// Only the last point of a queue counts; when it is not finite (or a double beyond what a
// float holds) the field keeps its value, and the rest of the queues apply.
TEST_F (HostProcessorHostile, NonFiniteQueueValuesAreNotTaken)
{
	IComponent& component = *pair.component;
	const double bad[] = {kNonFinite[0], kNonFinite[1], kNonFinite[2], 1e300};
	for (int field = 0; field < 9; ++field)
	{
		for (double value : bad)
		{
			SCOPED_TRACE (::testing::Message () << "field " << field << " gets " << value);
			ASSERT_EQ (component.setState (streamWith (stateWith (0.25f))), kResultOk);
			TestBlock<float> block (256);
			block.fillInputs (0.5f);
			for (int i = 0; i < 9; ++i)
				block.setParam (kStateIds[i], {0.9, i == field ? value : 0.375});
			EXPECT_EQ (pair.processor->process (block.data), kResultOk);

			std::vector<uint8_t> expected;
			for (int i = 0; i < 9; ++i)
			{
				if (i == kBypassField)
					appendLE32 (expected, 0); // 0.375 is no bypass, and the bad value is not taken
				else
					appendFloatLE (expected, i == field ? 0.25f : 0.375f);
			}
			EXPECT_EQ (stateOf (component), expected);
			for (const auto& channel : block.outputs)
				for (float s : channel)
					ASSERT_TRUE (std::isfinite (s));
			EXPECT_TRUE (finiteBlocks (2));
		}
	}
}

// A parameter flush that some hosts send: a bus of two channels, no buffers, no samples. It
// is passed over as a bus without channels: parameter changes apply, the audio, the output
// flags and the meters are left alone, whether bypassed, silent or neither.
TEST_F (HostProcessorHostile, BlocksWhoseChannelsHaveNoBuffersArePassedOver)
{
	IComponent& component = *pair.component;
	enum class Missing
	{
		arrays,
		channels
	};
	struct Road
	{
		const char* name;
		double bypass;
		uint64 silence;
	};
	for (Missing missing : {Missing::arrays, Missing::channels})
	{
		for (const Road& road :
		     {Road{"bypassed", 1., 0}, Road{"silent", 0., 1}, Road{"kernel", 0., 0}})
		{
			for (int32 numSamples : {0, 64})
			{
				SCOPED_TRACE (::testing::Message ()
				              << road.name
				              << (missing == Missing::arrays ? ", no arrays" : ", no channels")
				              << ", " << numSamples << " samples");
				ASSERT_EQ (component.setState (streamWith (stateWith (0.25f))), kResultOk);
				TestBlock<float> block (numSamples);
				if (missing == Missing::arrays)
				{
					block.inBus.channelBuffers32 = nullptr;
					block.outBus.channelBuffers32 = nullptr;
				}
				else
				{
					block.inPtrs = {nullptr, nullptr};
					block.outPtrs = {nullptr, nullptr};
					block.inBus.channelBuffers32 = block.inPtrs.data ();
					block.outBus.channelBuffers32 = block.outPtrs.data ();
				}
				block.inBus.silenceFlags = road.silence;
				block.outBus.silenceFlags = 2;
				block.setParam (kBypassId, {road.bypass});
				block.setParam (kWidenId, {0.625});
				EXPECT_EQ (pair.processor->process (block.data), kResultOk);

				auto expected = stateWith (0.25f, 0, 0.625f);
				expected[16] = road.bypass > 0.5 ? 1 : 0;
				EXPECT_EQ (stateOf (component), expected);
				EXPECT_TRUE (block.reported ().empty ());
				EXPECT_EQ (block.outBus.silenceFlags, 2u);
			}
		}
	}
	EXPECT_TRUE (finiteBlocks (1));
}

//------------------------------------------------------------------------
// Blocks as a careless host builds them: buses whose channel counts differ, channels
// without buffers, sample sizes and sample rates that mean nothing, stray silence bits and
// buffers handed over crosswise. Every pointer array ends at an unreadable page, so a read
// past one faults.
//------------------------------------------------------------------------
constexpr int32 kBlock = 128;
constexpr float kStale = 7.f; // what the host's output buffers held before the block

uint64 maskOf (int32 numChannels)
{
	return numChannels >= 64 ? ~uint64 (0) : (uint64 (1) << numChannels) - 1;
}

// A block whose input and output buses have channel counts of their own, each pointer
// array ending at an unreadable page, the outputs holding stale samples.
template <typename SampleT>
struct UnevenBlock : TestBlock<SampleT>
{
	UnevenBlock (int32 inChannels, int32 outChannels)
	: TestBlock<SampleT> (kBlock, std::max (inChannels, outChannels))
	, inArray (firstOf (this->inPtrs, inChannels))
	, outArray (firstOf (this->outPtrs, outChannels))
	{
		this->inBus.numChannels = inChannels;
		this->outBus.numChannels = outChannels;
		attachChannels (this->inBus, inArray.data ());
		attachChannels (this->outBus, outArray.data ());
		for (auto& channel : this->outputs)
			std::fill (channel.begin (), channel.end (), SampleT (kStale));
	}

	static std::vector<SampleT*> firstOf (const std::vector<SampleT*>& all, int32 count)
	{
		return std::vector<SampleT*> (all.begin (), all.begin () + count);
	}

	GuardedChannels<SampleT> inArray;
	GuardedChannels<SampleT> outArray;
};

template <typename SampleT>
std::vector<SampleT> silence ()
{
	return std::vector<SampleT> (kBlock, SampleT (0));
}

template <typename SampleT>
bool allFinite (const std::vector<SampleT>& samples)
{
	return std::all_of (samples.begin (), samples.end (),
	                    [] (SampleT s) { return std::isfinite (s); });
}

enum class Road
{
	kernel,
	bypassed,
	silent
};

const char* nameOf (Road road)
{
	return road == Road::kernel ? "kernel" : (road == Road::bypassed ? "bypassed" : "silent");
}

// Puts the block on its road: the bypass in its first block, silence flags on every input.
template <typename SampleT>
void takeRoad (TestBlock<SampleT>& block, Road road, bool first)
{
	if (first)
		block.setParam (kBypassId, {road == Road::bypassed ? 1. : 0.});
	if (road == Road::silent)
		block.inBus.silenceFlags = maskOf (block.inBus.numChannels);
}

template <typename SampleT>
class HostBlocks : public ::testing::Test
{
};
using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE (HostBlocks, SampleTypes);

// The channels read are the smaller count of the two buses: the block sounds as one whose
// buses both have that count, and every further output channel goes out silent.
TYPED_TEST (HostBlocks, BusesWhoseChannelCountsDifferReadTheSmallerAndWriteEveryOutput)
{
	using SampleT = TypeParam;
	struct Shape
	{
		int32 in;
		int32 out;
	};
	for (const Shape shape :
	     {Shape{2, 1}, Shape{1, 2}, Shape{3, 2}, Shape{2, 3}, Shape{3, 1}, Shape{1, 3}})
	{
		for (Road road : {Road::kernel, Road::bypassed, Road::silent})
		{
			for (double mode : {0., 0.8})
			{
				SCOPED_TRACE (::testing::Message () << shape.in << " in, " << shape.out << " out, "
				                                    << nameOf (road) << ", mode " << mode);
				const int32 read = std::min (shape.in, shape.out);
				ActiveProcessor<SampleT> subject;
				ActiveProcessor<SampleT> matched; // buses that both have `read` channels
				for (int n = 0; n < 3; ++n)
				{
					UnevenBlock<SampleT> block (shape.in, shape.out);
					TestBlock<SampleT> even (kBlock, read);
					for (TestBlock<SampleT>* b : {static_cast<TestBlock<SampleT>*> (&block), &even})
					{
						b->fillInputs (SampleT (0.125 * (n + 1)));
						takeRoad (*b, road, n == 0);
						if (n == 0)
							b->setParam (kModeId, {mode});
					}
					ASSERT_EQ (subject.process (block), kResultOk);
					ASSERT_EQ (matched.process (even), kResultOk);

					for (int32 c = 0; c < shape.out; ++c)
					{
						EXPECT_EQ (block.outputs[c],
						           c < read ? even.outputs[c] : silence<SampleT> ())
						    << "block " << n << ", output " << c;
					}
					EXPECT_EQ (block.reported (), even.reported ()) << "block " << n;
					EXPECT_EQ (block.outBus.silenceFlags, even.outBus.silenceFlags);
				}
			}
		}
	}
}

// A bus of no channels opposite one with channels: nothing is read; an output bus that has
// channels gets silence on all of them, and one without leaves the block with nowhere to
// write, so that the block passes by untouched.
TYPED_TEST (HostBlocks, ABusWithoutChannelsOppositeOneWithThemIsNeverRead)
{
	using SampleT = TypeParam;
	for (const bool outputsOnly : {true, false})
	{
		for (Road road : {Road::kernel, Road::bypassed, Road::silent})
		{
			SCOPED_TRACE (::testing::Message ()
			              << (outputsOnly ? "0 in, 2 out, " : "2 in, 0 out, ") << nameOf (road));
			ActiveProcessor<SampleT> subject;
			UnevenBlock<SampleT> block (outputsOnly ? 0 : 2, outputsOnly ? 2 : 0);
			block.fillInputs (SampleT (0.5));
			takeRoad (block, road, true);
			block.inBus.silenceFlags |= 1; // no channel read, so no channel silent
			block.outBus.silenceFlags = 0x10;
			const auto inputs = block.inputs;
			ASSERT_EQ (subject.process (block), kResultOk);

			EXPECT_EQ (block.inputs, inputs);
			for (const auto& channel : block.outputs)
			{
				EXPECT_EQ (channel, outputsOnly ? silence<SampleT> ()
				                                : std::vector<SampleT> (kBlock, SampleT (kStale)));
			}
			if (!outputsOnly)
			{
				EXPECT_EQ (block.outBus.silenceFlags, 0x10u);
			}
			EXPECT_TRUE (block.reported ().empty ());
		}
	}
}

// A channel whose buffer is null is passed over and the others are not touched: bypassed,
// each channel with both buffers goes through and an output without an input goes out
// silent; processed, the kernel lacks one of the two channels it forms every sample from,
// so the block goes out as silence, reports no meters and leaves the kernel's state for
// the next block.
TYPED_TEST (HostBlocks, NullChannelPointersArePassedOverWithoutTouchingTheOthers)
{
	using SampleT = TypeParam;
	struct Hole
	{
		bool input;
		int32 channel;
	};
	for (const Hole hole : {Hole{true, 0}, Hole{true, 1}, Hole{false, 0}, Hole{false, 1}})
	{
		for (Road road : {Road::kernel, Road::bypassed, Road::silent})
		{
			SCOPED_TRACE (::testing::Message () << (hole.input ? "input " : "output ")
			                                    << hole.channel << " null, " << nameOf (road));
			ActiveProcessor<SampleT> subject;
			ActiveProcessor<SampleT> reference; // gets only the blocks without a hole
			TestBlock<SampleT> before (kBlock);
			before.fillInputs (SampleT (0.25));
			takeRoad (before, road, true);
			ASSERT_EQ (subject.process (before), kResultOk);
			ASSERT_EQ (reference.process (before), kResultOk);

			UnevenBlock<SampleT> block (2, 2);
			block.fillInputs (SampleT (0.5));
			takeRoad (block, road, false);
			(hole.input ? block.inArray : block.outArray)[hole.channel] = nullptr;
			const auto inputs = block.inputs;
			ASSERT_EQ (subject.process (block), kResultOk);

			EXPECT_EQ (block.inputs, inputs);
			for (int32 c = 0; c < 2; ++c)
			{
				if (!hole.input && c == hole.channel)
				{
					EXPECT_EQ (block.outputs[c], std::vector<SampleT> (kBlock, SampleT (kStale)))
					    << "a null output is never written";
					continue;
				}
				const bool through = road == Road::bypassed && !(hole.input && c == hole.channel);
				EXPECT_EQ (block.outputs[c], through ? inputs[c] : silence<SampleT> ())
				    << "output " << c;
			}
			if (road != Road::bypassed)
			{
				EXPECT_TRUE (block.reported ().empty ());
			}

			TestBlock<SampleT> after (kBlock);
			TestBlock<SampleT> afterReference (kBlock);
			after.fillInputs (SampleT (0.375));
			afterReference.fillInputs (SampleT (0.375));
			takeRoad (after, road, false);
			takeRoad (afterReference, road, false);
			ASSERT_EQ (subject.process (after), kResultOk);
			ASSERT_EQ (reference.process (afterReference), kResultOk);
			EXPECT_EQ (after.outputs, afterReference.outputs) << "the next block goes on as before";
		}
	}
}

// A sample size other than 32 or 64 bits gives no width to read a channel with: the block
// is refused before anything of it is used, its parameter changes included.
TYPED_TEST (HostBlocks, UnknownSampleSizesAreRefusedWithNothingTouched)
{
	using SampleT = TypeParam;
	for (int32 size : {2, -1, 0x7fffffff, std::numeric_limits<int32>::min ()})
	{
		for (Road road : {Road::kernel, Road::bypassed, Road::silent})
		{
			SCOPED_TRACE (::testing::Message () << "sample size " << size << ", " << nameOf (road));
			ActiveProcessor<SampleT> subject;
			auto state = stateWith (0.25f);
			state[16] = road == Road::bypassed ? 1 : 0;
			ASSERT_EQ (subject.pair.component->setState (streamWith (state)), kResultOk);

			UnevenBlock<SampleT> block (2, 2);
			block.fillInputs (SampleT (0.5));
			takeRoad (block, road, false);
			block.setParam (kWidenId, {0.625});
			block.setParam (kBypassId, {road == Road::bypassed ? 0. : 1.});
			block.outBus.silenceFlags = 2;
			block.data.symbolicSampleSize = size;
			const auto inputs = block.inputs;
			const auto outputs = block.outputs;

			EXPECT_EQ (subject.process (block), kInvalidArgument);

			EXPECT_EQ (block.inputs, inputs);
			EXPECT_EQ (block.outputs, outputs);
			EXPECT_EQ (block.outBus.silenceFlags, 2u);
			EXPECT_TRUE (block.reported ().empty ());
			EXPECT_EQ (stateOf (*subject.pair.component), state);

			block.data.symbolicSampleSize = sampleSizeOf<SampleT> ();
			EXPECT_EQ (subject.process (block), kResultOk);
		}
	}
}

// Silence flags count only for the channels read: a stray bit beyond them leaves a loud
// block loud.
TYPED_TEST (HostBlocks, SilenceBitsBeyondTheChannelsReadLeaveTheBlockLoud)
{
	using SampleT = TypeParam;
	struct Case
	{
		int32 in;
		int32 out;
		uint64 flags;
	};
	for (const Case c : {Case{2, 2, uint64 (1) << 5}, Case{2, 2, uint64 (1) << 63}, Case{1, 1, 2},
	                     Case{2, 1, 2}, Case{3, 2, 4}})
	{
		SCOPED_TRACE (::testing::Message ()
		              << c.in << " in, " << c.out << " out, flags 0x" << std::hex << c.flags);
		ActiveProcessor<SampleT> subject;
		ActiveProcessor<SampleT> reference;
		UnevenBlock<SampleT> block (c.in, c.out);
		UnevenBlock<SampleT> unflagged (c.in, c.out);
		block.fillInputs (SampleT (0.5));
		unflagged.fillInputs (SampleT (0.5));
		block.inBus.silenceFlags = c.flags;
		ASSERT_EQ (subject.process (block), kResultOk);
		ASSERT_EQ (reference.process (unflagged), kResultOk);

		EXPECT_EQ (block.outputs, unflagged.outputs);
		EXPECT_FALSE (block.reported ().empty ());
		EXPECT_EQ (block.reported (), unflagged.reported ());
		EXPECT_EQ (block.outBus.silenceFlags, 0u);
	}
}

// Output buffers that are the other channel's input (crosswise, or on one side only): each
// output carries what its own input carried, bypassed or processed.
TYPED_TEST (HostBlocks, BuffersHandedOverCrosswiseCarryTheirOwnInput)
{
	using SampleT = TypeParam;
	struct Crossing
	{
		bool leftTakesRight;
		bool rightTakesLeft;
	};
	for (const Crossing crossing :
	     {Crossing{true, true}, Crossing{true, false}, Crossing{false, true}})
	{
		for (Road road : {Road::bypassed, Road::kernel})
		{
			SCOPED_TRACE (::testing::Message ()
			              << (crossing.leftTakesRight ? "out 0 = in 1 " : "")
			              << (crossing.rightTakesLeft ? "out 1 = in 0 " : "") << nameOf (road));
			ActiveProcessor<SampleT> subject;
			ActiveProcessor<SampleT> reference;
			UnevenBlock<SampleT> block (2, 2);
			TestBlock<SampleT> separate (kBlock);
			block.fillInputs (SampleT (-0.3));
			separate.fillInputs (SampleT (-0.3));
			block.inputs[0][5] = std::numeric_limits<SampleT>::denorm_min ();
			separate.inputs[0][5] = std::numeric_limits<SampleT>::denorm_min ();
			takeRoad (block, road, true);
			takeRoad (separate, road, true);
			if (crossing.leftTakesRight)
				block.outArray[0] = block.inputs[1].data ();
			if (crossing.rightTakesLeft)
				block.outArray[1] = block.inputs[0].data ();
			ASSERT_EQ (subject.process (block), kResultOk);
			ASSERT_EQ (reference.process (separate), kResultOk);

			const std::vector<SampleT>* out[2] = {
			    crossing.leftTakesRight ? &block.inputs[1] : &block.outputs[0],
			    crossing.rightTakesLeft ? &block.inputs[0] : &block.outputs[1]};
			for (int c = 0; c < 2; ++c)
				EXPECT_EQ (*out[c], separate.outputs[c]) << "output " << c;
			EXPECT_EQ (block.reported (), separate.reported ());
		}
	}
}

// Finite values outside 0..1 from a queue are held to its nearer end (and so sound as that
// end); values that are no number, or beyond a float, are not taken.
TEST (HostQueueValues, FiniteValuesOutsideTheRangeAreHeldToIt)
{
	struct Case
	{
		double sent;
		float held;
	};
	const Case cases[] = {{-1., 0.f},      {1.5, 1.f},      {3e38, 1.f},     {-3e38, 0.f},
	                      {1e-30, 1e-30f}, {0.375, 0.375f}, {1.0000001, 1.f}};
	for (int field = 0; field < 9; ++field)
	{
		if (field == kBypassField)
			continue;
		for (const Case& c : cases)
		{
			SCOPED_TRACE (::testing::Message () << "field " << field << " gets " << c.sent);
			ActiveProcessor<float> subject;
			ASSERT_EQ (subject.pair.component->setState (streamWith (stateWith (0.25f))),
			           kResultOk);
			TestBlock<float> block (kBlock);
			block.setParam (kStateIds[field], {c.sent});
			ASSERT_EQ (subject.process (block), kResultOk);
			EXPECT_EQ (stateOf (*subject.pair.component), stateWith (0.25f, field, c.held));
		}
	}
}

// Widen far beyond 1 with Dynamic on and Focus below 0 made every sample NaN, for good.
TYPED_TEST (HostBlocks, OutOfRangeQueueValuesSoundAsTheNearerEndInEveryMode)
{
	using SampleT = TypeParam;
	for (int mode = 0; mode <= 10; ++mode)
	{
		SCOPED_TRACE (::testing::Message () << "mode " << mode);
		ActiveProcessor<SampleT> subject;
		ActiveProcessor<SampleT> reference;
		for (int n = 0; n < 4; ++n)
		{
			TestBlock<SampleT> block (kBlock);
			TestBlock<SampleT> ends (kBlock);
			block.fillInputs (SampleT (0.0625 * (n + 1)));
			ends.fillInputs (SampleT (0.0625 * (n + 1)));
			if (n == 0)
			{
				block.setParam (kModeId, {mode / 10.});
				ends.setParam (kModeId, {mode / 10.});
				block.setParam (kWidenId, {3e38});
				ends.setParam (kWidenId, {1.});
				block.setParam (kDynamicId, {1.});
				ends.setParam (kDynamicId, {1.});
				block.setParam (kFocusId, {-1.});
				ends.setParam (kFocusId, {0.});
			}
			ASSERT_EQ (subject.process (block), kResultOk);
			ASSERT_EQ (reference.process (ends), kResultOk);
			for (const auto& channel : block.outputs)
				EXPECT_TRUE (allFinite (channel)) << "block " << n;
			EXPECT_EQ (block.outputs, ends.outputs) << "block " << n;
		}
	}
}

// A sample rate that is no number, or below 1 Hz, or beyond what the processor holds as a
// float, is refused, and the whole previous set-up stays: the processor sounds as one that
// never saw the refused set-up.
TYPED_TEST (HostBlocks, UnusableSampleRatesAreRefusedAndThePreviousSetUpStays)
{
	using SampleT = TypeParam;
	const double refused[] = {0.,    -0.,   -44100., std::numeric_limits<double>::quiet_NaN (),
	                          kInf,  -kInf, 1e-300,  std::numeric_limits<double>::denorm_min (),
	                          0.999, 1e300};
	for (double rate : refused)
	{
		SCOPED_TRACE (::testing::Message () << "rate " << rate);
		ActiveProcessor<SampleT> subject (48000.);
		ActiveProcessor<SampleT> reference (48000.);
		ASSERT_EQ (subject.pair.component->setActive (false), kResultOk);
		const int32 otherSize = sampleSizeOf<SampleT> () == kSample32 ? kSample64 : kSample32;
		ProcessSetup setup{kOffline, otherSize, 16, rate};
		EXPECT_EQ (subject.pair.processor->setupProcessing (setup), kInvalidArgument);
		ASSERT_EQ (subject.pair.component->setActive (true), kResultOk);

		for (int n = 0; n < 3; ++n)
		{
			TestBlock<SampleT> block (kBlock);
			TestBlock<SampleT> same (kBlock);
			block.fillInputs (SampleT (0.25));
			same.fillInputs (SampleT (0.25));
			if (n == 0)
			{
				block.setParam (kModeId, {0.9});
				same.setParam (kModeId, {0.9});
			}
			ASSERT_EQ (subject.process (block), kResultOk);
			ASSERT_EQ (reference.process (same), kResultOk);
			EXPECT_EQ (block.outputs, same.outputs) << "block " << n;
		}
	}
}

// At every accepted rate, low ones included, bounded input gives bounded output that is not
// silenced: a loud sine through every mode with the crossover at its highest settings.
TYPED_TEST (HostBlocks, LowButAcceptedSampleRatesKeepTheOutputBoundedAndAudible)
{
	using SampleT = TypeParam;
	constexpr double kAmplitude = 0.5;
	constexpr int kBlocks = 24;
	for (double rate : {1., 100., 8000., 10000.})
	{
		for (double freq : {0., 0.2, 0.8, 1.})
		{
			for (int mode = 0; mode <= 10; ++mode)
			{
				SCOPED_TRACE (::testing::Message ()
				              << rate << " Hz, Freq " << freq << ", mode " << mode);
				ActiveProcessor<SampleT> subject (rate);
				double peak = 0.;
				double lastPeak = 0.;
				for (int n = 0; n < kBlocks; ++n)
				{
					TestBlock<SampleT> block (kBlock);
					// a slow tone on the left, one near the Nyquist frequency on the right
					for (size_t i = 0; i < kBlock; ++i)
					{
						const double k = static_cast<double> (n * kBlock + static_cast<int> (i));
						block.inputs[0][i] = SampleT (kAmplitude * std::sin (0.0625 * k));
						block.inputs[1][i] = SampleT (kAmplitude * std::sin (2.5 * k));
					}
					if (n == 0)
					{
						block.setParam (kModeId, {mode / 10.});
						block.setParam (kFreqId, {freq});
						block.setParam (kWidenId, {1.});
					}
					ASSERT_EQ (subject.process (block), kResultOk);
					lastPeak = 0.;
					for (const auto& channel : block.outputs)
						for (SampleT s : channel)
							lastPeak = std::max (lastPeak, std::fabs (static_cast<double> (s)));
					peak = std::max (peak, lastPeak);
				}
				// The modes mix a few filtered and delayed copies of the input; none reaches
				// ten times its level.
				EXPECT_LE (peak, 10. * kAmplitude);
				EXPECT_GT (lastPeak, 0.001 * kAmplitude);
			}
		}
	}
}

} // namespace
} // namespace Test
} // namespace Vastor
