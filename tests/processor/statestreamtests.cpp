// AGain's 36-byte little-endian state stream: the bytes written, round trips,
// short, long and uneven streams, odd values and a missing stream.

#include "tests/processor/processortesthelpers.h"
#include "tests/support/unevenstream.h"

#include "gtest/gtest.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

namespace Vastor
{
namespace Test
{
namespace
{

std::vector<uint8_t> stateOf (AGain& gain)
{
	auto stream = owned (new ByteStream ());
	EXPECT_EQ (gain.getState (stream), kResultOk);
	return stream->bytes;
}

// Field values of a state in stream order; bypass as the int32 of the stream.
struct Values
{
	float widen, freq, color, focus;
	int32 bypass;
	float dynamic, checkMono, mode, size;
};

std::vector<uint8_t> encode (const Values& v)
{
	std::vector<uint8_t> bytes;
	for (float f : {v.widen, v.freq, v.color, v.focus})
		appendFloatLE (bytes, f);
	appendLE32 (bytes, static_cast<uint32_t> (v.bypass));
	for (float f : {v.dynamic, v.checkMono, v.mode, v.size})
		appendFloatLE (bytes, f);
	return bytes;
}

// The fields as the stream orders them, bypass as 0/1.
std::vector<double> fields (const AGain& g)
{
	return {g.fWiden,   g.fFreq,      g.fColor, g.fFocus, g.bBypass ? 1. : 0.,
	        g.fDynamic, g.fCheckMono, g.fMode,  g.fSize};
}

TEST (ProcessorState, NewProcessorWritesItsOwnDefaults)
{
	auto gain = owned (new AGain ()); // not even initialised
	const std::vector<uint8_t> expected = {
	    0xCD, 0xCC, 0x4C, 0x3E, 0xCD, 0xCC, 0x4C, 0x3E, 0xCD, 0xCC, 0x4C, 0x3E, // 0.2 x3
	    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
	    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                         // zeros x5
	    0x00, 0x00, 0x00, 0x3F};                                                // 0.5
	EXPECT_EQ (stateOf (*gain), expected);
}

TEST (ProcessorState, RoundTripIsBitExact)
{
	auto source = owned (new AGain ());
	source->fWiden = -0.f;
	source->fFreq = 0.3f;
	source->fColor = 1.f / 3.f;
	source->fFocus = 1e-40f; // subnormal
	source->bBypass = true;
	source->fDynamic = 0.51f;
	source->fCheckMono = 1.f;
	source->fMode = 0.7f;
	source->fSize = 0.123f;
	const auto bytes = stateOf (*source);
	ASSERT_EQ (bytes.size (), 36u);
	EXPECT_EQ (bytes, encode ({-0.f, 0.3f, 1.f / 3.f, 1e-40f, 1, 0.51f, 1.f, 0.7f, 0.123f}));

	auto target = owned (new AGain ());
	EXPECT_EQ (target->setState (streamWith (bytes)), kResultOk);
	EXPECT_EQ (stateOf (*target), bytes);
	EXPECT_EQ (bitsOf (target->fWiden), bitsOf (-0.f));
	EXPECT_EQ (bitsOf (target->fFocus), bitsOf (1e-40f));
}

// A state is taken whole or not at all: a short stream changes no field.
TEST (ProcessorState, ShortStreamsChangeNothingAndLongOnesApplyEveryField)
{
	const Values incoming{0.11f, 0.22f, 0.33f, 0.44f, 1, 0.55f, 0.66f, 0.77f, 0.88f};
	const std::vector<double> defaults = {0.2f, 0.2f, 0.2f, 0., 0., 0., 0., 0., 0.5f};
	const std::vector<double> all = {0.11f, 0.22f, 0.33f, 0.44f, 1., 0.55f, 0.66f, 0.77f, 0.88f};

	struct Case
	{
		size_t length;
		tresult result;
	};
	const Case cases[] = {{36, kResultOk},    {40, kResultOk},    {35, kResultFalse},
	                      {18, kResultFalse}, {17, kResultFalse}, {16, kResultFalse},
	                      {4, kResultFalse},  {3, kResultFalse},  {0, kResultFalse}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE (c.length);
		auto bytes = encode (incoming);
		bytes.resize (c.length, 0xAB);
		auto gain = owned (new AGain ());
		EXPECT_EQ (gain->setState (streamWith (bytes)), c.result);
		EXPECT_EQ (fields (*gain), c.result == kResultOk ? all : defaults);
	}
}

// Streams that deliver a few bytes per call, fail part-way (leaving rubbish in the buffer) or
// take fewer bytes than offered: the state goes through whole, or the result says it did not
// and nothing changed.
TEST (ProcessorState, UnevenStreamsMoveTheWholeStateOrReportFailure)
{
	const Values incoming{0.11f, 0.22f, 0.33f, 0.44f, 1, 0.55f, 0.66f, 0.77f, 0.88f};
	const std::vector<double> all = {0.11f, 0.22f, 0.33f, 0.44f, 1., 0.55f, 0.66f, 0.77f, 0.88f};
	for (const auto& behaviour : streamBehaviours (36))
	{
		SCOPED_TRACE (behaviour.name);
		auto gain = owned (new AGain ());
		gain->fFocus = 0.9f;
		const auto before = fields (*gain);
		auto source = owned (new UnevenStream (encode (incoming)));
		behaviour.applyTo (*source);
		EXPECT_EQ (gain->setState (source), behaviour.readsWhole ? kResultOk : kResultFalse);
		EXPECT_EQ (fields (*gain), behaviour.readsWhole ? all : before);

		auto target = owned (new UnevenStream ());
		behaviour.applyTo (*target);
		EXPECT_EQ (gain->getState (target), behaviour.writesWhole ? kResultOk : kResultFalse);
		if (behaviour.writesWhole)
		{
			EXPECT_EQ (target->bytes, stateOf (*gain));
		}
		EXPECT_LE (target->bytes.size (), 36u);
	}
}

// A stream that takes fewer bytes than offered holds a state that nobody can read back.
TEST (ProcessorState, ShortWrittenStreamIsReported)
{
	auto gain = owned (new AGain ());
	for (size_t capacity : {0, 10, 35})
	{
		SCOPED_TRACE (capacity);
		auto stream = owned (new ByteStream ({}, capacity));
		EXPECT_EQ (gain->getState (stream), kResultFalse);
		auto whole = stateOf (*gain);
		whole.resize (capacity);
		EXPECT_EQ (stream->bytes, whole) << "what it took is the start of the state";
	}
}

TEST (ProcessorState, BypassIsOnOnlyForPositiveIntegers)
{
	struct Case
	{
		int32 stored;
		bool bypass;
		uint8_t written;
	};
	for (const auto& c : {Case{2, true, 1}, Case{1, true, 1}, Case{0, false, 0}, Case{-1, false, 0},
	                      Case{INT_MIN, false, 0}})
	{
		SCOPED_TRACE (c.stored);
		auto gain = owned (new AGain ());
		gain->bBypass = !c.bypass;
		ASSERT_EQ (
		    gain->setState (streamWith (encode ({0.2f, 0.2f, 0.2f, 0, c.stored, 0, 0, 0, 0.5f}))),
		    kResultOk);
		EXPECT_EQ (gain->bBypass, c.bypass);
		const auto bytes = stateOf (*gain);
		EXPECT_EQ (std::vector<uint8_t> (bytes.begin () + 16, bytes.begin () + 20),
		           (std::vector<uint8_t>{c.written, 0, 0, 0}));
	}
}

// Values are held to 0..1 as they enter; a field that holds no number a float can hold
// keeps its value while the others apply.
TEST (ProcessorState, ValuesOutsideTheRangeAreHeldToIt)
{
	const float nan = std::numeric_limits<float>::quiet_NaN ();
	const float inf = std::numeric_limits<float>::infinity ();
	struct Case
	{
		Values stored;
		std::vector<double> held;
	};
	const Case cases[] = {
	    {{-0.25f, 0.2f, 0.2f, 0, 0, 0, 0, 1.5f, 7.f}, {0., 0.2f, 0.2f, 0., 0., 0., 0., 1., 1.}},
	    {{3e38f, 0.8f, 0.5f, -1.f, 0, 1.f, 0, 0.2f, 0.5f},
	     {1., 0.8f, 0.5f, 0., 0., 1., 0., 0.2f, 0.5f}},
	    {{nan, -inf, 1e-30f, -1e-30f, 1, inf, 0.5f, -FLT_MAX, FLT_MAX},
	     {0.7f, 0.7f, 1e-30f, 0., 1., 0.7f, 0.5f, 0., 1.}},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE (&c - cases);
		auto gain = owned (new AGain ());
		gain->fWiden = gain->fFreq = gain->fDynamic = 0.7f;
		ASSERT_EQ (gain->setState (streamWith (encode (c.stored))), kResultOk);
		EXPECT_EQ (fields (*gain), c.held);
	}
}

// Widen 3e38 with Focus -1 once made every later sample NaN; held to the range, the
// state makes ordinary output.
TEST (ProcessorState, ExtremeStateValuesKeepTheOutputFinite)
{
	HostApplication host;
	auto gain = makeInitialisedGain (&host);
	SpeakerArrangement stereo = SpeakerArr::kStereo;
	ASSERT_EQ (gain->setBusArrangements (&stereo, 1, &stereo, 1), kResultOk);
	ProcessSetup setup{kRealtime, kSample32, 512, 44100.};
	ASSERT_EQ (gain->setupProcessing (setup), kResultOk);
	ASSERT_EQ (gain->setActive (true), kResultOk);
	ASSERT_EQ (
	    gain->setState (streamWith (encode ({3e38f, 0.2f, 0.2f, -1.f, 0, 1.f, 0, 0.2f, 0.5f}))),
	    kResultOk);

	TestBlock<float> block (512);
	size_t finite = 0;
	bool sound = false;
	for (int b = 0; b < 4; ++b)
	{
		block.clearChanges ();
		block.fillInputs (0.25f);
		ASSERT_EQ (gain->process (block.data), kResultOk);
		for (const auto& channel : block.outputs)
		{
			for (float sample : channel)
			{
				finite += std::isfinite (sample) ? 1 : 0;
				sound = sound || sample != 0.f;
			}
		}
	}
	EXPECT_EQ (finite, 4u * 2u * 512u);
	EXPECT_TRUE (sound) << "the output is not silenced either";
	gain->setActive (false);
}

TEST (ProcessorState, MissingStreamIsRefusedAndChangesNothing)
{
	auto gain = owned (new AGain ());
	gain->fFreq = 0.9f;
	const auto before = fields (*gain);
	EXPECT_EQ (gain->setState (nullptr), kInvalidArgument);
	EXPECT_EQ (gain->getState (nullptr), kInvalidArgument);
	EXPECT_EQ (fields (*gain), before);
}

} // namespace
} // namespace Test
} // namespace Vastor
