// AGain's 36-byte little-endian state stream: the bytes written, round trips,
// short and long streams, odd values and a missing stream.

#include "tests/processor/processortesthelpers.h"

#include "gtest/gtest.h"

#include <climits>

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

TEST (ProcessorState, ShortAndLongStreamsApplyTheWholeFieldsTheyHold)
{
	const Values incoming{0.11f, 0.22f, 0.33f, 0.44f, 1, 0.55f, 0.66f, 0.77f, 0.88f};
	const std::vector<double> defaults = {0.2f, 0.2f, 0.2f, 0., 0., 0., 0., 0., 0.5f};
	const std::vector<double> all = {0.11f, 0.22f, 0.33f, 0.44f, 1., 0.55f, 0.66f, 0.77f, 0.88f};

	struct Case
	{
		size_t length;
		tresult result;
		size_t fieldsApplied;
	};
	const Case cases[] = {{36, kResultOk, 9},    {40, kResultOk, 9},    {35, kResultFalse, 8},
	                      {18, kResultFalse, 4}, {16, kResultFalse, 4}, {3, kResultFalse, 0},
	                      {0, kResultFalse, 0}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE (c.length);
		auto bytes = encode (incoming);
		bytes.resize (c.length, 0xAB);
		auto gain = owned (new AGain ());
		EXPECT_EQ (gain->setState (streamWith (bytes)), c.result);

		auto expected = defaults;
		std::copy (all.begin (), all.begin () + c.fieldsApplied, expected.begin ());
		EXPECT_EQ (fields (*gain), expected);
	}
}

// A stream that takes fewer bytes than offered is not reported.
TEST (ProcessorState, ShortWrittenStreamStillAnswersOk)
{
	auto gain = owned (new AGain ());
	auto stream = owned (new ByteStream ({}, 10));
	EXPECT_EQ (gain->getState (stream), kResultOk);
	EXPECT_EQ (stream->bytes,
	           (std::vector<uint8_t>{0xCD, 0xCC, 0x4C, 0x3E, 0xCD, 0xCC, 0x4C, 0x3E, 0xCD, 0xCC}));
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

TEST (ProcessorState, ValuesOutsideTheRangeAreStoredUnchanged)
{
	auto gain = owned (new AGain ());
	ASSERT_EQ (gain->setState (streamWith (encode ({-0.25f, 0.2f, 0.2f, 0, 0, 0, 0, 1.5f, 7.f}))),
	           kResultOk);
	EXPECT_EQ (gain->fWiden, -0.25f);
	EXPECT_EQ (gain->fMode, 1.5f);
	EXPECT_EQ (gain->fSize, 7.f);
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
