// The bundle's processor through the host interfaces: buses and arrangements, sample
// sizes, the state stream and one processed block.

#include "tests/host/hostfixture.h"
#include "tests/processor/bytestream.h"
#include "tests/processor/testblock.h"

#include "pluginterfaces/vst/vstspeaker.h"

#include "gtest/gtest.h"

#include <cmath>

namespace Vastor
{
namespace Test
{
namespace
{

// The exact bytes a new instance's getState writes, 36 in all. StateStreamThroughTheComponent
// expects them first, then resets the component to them before each case and builds every expected
// state on top of them.
const std::vector<uint8_t> kDefaultState = {0xCD, 0xCC, 0x4C, 0x3E, 0xCD, 0xCC, 0x4C, 0x3E, 0xCD,
                                            0xCC, 0x4C, 0x3E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F};

// Serialises the component into a fresh in-memory stream and returns the bytes written. A failed
// getState is recorded as a test failure, but whatever bytes it wrote are still returned.
std::vector<uint8_t> componentState (IComponent& component)
{
	auto stream = owned (new ByteStream ());
	EXPECT_EQ (component.getState (stream), kResultOk);
	return stream->bytes;
}

TEST (HostProcessor, BusesAsTheHostSeesThem)
{
	PluginPair pair;
	ASSERT_TRUE (pair.valid ());
	IComponent& component = *pair.component;
	// One main audio bus each way and one event input, with no event output; the loop below asks
	// only for index 0 of each.
	EXPECT_EQ (component.getBusCount (kAudio, kInput), 1);
	EXPECT_EQ (component.getBusCount (kAudio, kOutput), 1);
	EXPECT_EQ (component.getBusCount (kEvent, kInput), 1);
	EXPECT_EQ (component.getBusCount (kEvent, kOutput), 0);

	struct Bus
	{
		MediaType type;
		BusDirection dir;
		const char16_t* name;
		int32 channels;
	};
	for (const auto& bus :
	     {Bus{kAudio, kInput, u"Stereo In", 2}, Bus{kAudio, kOutput, u"Stereo Out", 2},
	      Bus{kEvent, kInput, u"Event In", 1}})
	{
		BusInfo info{};
		// ASSERT rather than EXPECT, so a refused query stops the test before the zeroed BusInfo
		// is compared.
		ASSERT_EQ (component.getBusInfo (bus.type, bus.dir, 0, info), kResultOk);
		EXPECT_EQ (text (info.name), bus.name);
		EXPECT_EQ (info.channelCount, bus.channels);
		EXPECT_EQ (info.busType, kMain);
		// The flags are compared whole, so any flag besides kDefaultActive fails the check.
		EXPECT_EQ (info.flags, uint32 (BusInfo::kDefaultActive));
	}
}

// Each request is taken exactly as asked or refused; either way the buses the host then
// reads are a pair the processor runs a block on.
TEST (HostProcessor, ArrangementsAreTakenAsAskedOrRefusedForAPairThatRuns)
{
	using namespace SpeakerArr;
	struct Request
	{
		const char* name;
		SpeakerArrangement before; // accepted first, both sides
		SpeakerArrangement* in;
		SpeakerArrangement* out;
		tresult result;
		SpeakerArrangement inAfter, outAfter;
		const char16_t* inName;
		const char16_t* outName;
	};
	// setBusArrangements takes pointers to arrays, so each arrangement lives in a named local and
	// the table holds its address as a one-element array for each side.
	SpeakerArrangement left = kSpeakerL, right = kSpeakerR, mono = kMono, stereo = kStereo,
	                   fiveOne = k51, empty = kEmpty, surround = kStereoSurround;
	// A refused request that passes arrays leaves both buses stereo, whatever was accepted before:
	// "5.1" after kMono reads back kStereo with the stereo names. Only the null request keeps the
	// earlier arrangement, mono here.
	const Request requests[] = {
	    {"L to R", kStereo, &left, &right, kResultTrue, kSpeakerL, kSpeakerR, u"Mono In",
	     u"Mono Out"},
	    {"R to L", kMono, &right, &left, kResultTrue, kSpeakerR, kSpeakerL, u"Mono In",
	     u"Mono Out"},
	    {"mono", kStereo, &mono, &mono, kResultTrue, kMono, kMono, u"Mono In", u"Mono Out"},
	    {"stereo", kMono, &stereo, &stereo, kResultTrue, kStereo, kStereo, u"Stereo In",
	     u"Stereo Out"},
	    {"stereo to surround pair", kStereo, &stereo, &surround, kResultTrue, kStereo,
	     kStereoSurround, u"Stereo In", u"Stereo Out"},
	    {"mono to stereo", kMono, &mono, &stereo, kResultFalse, kStereo, kStereo, u"Stereo In",
	     u"Stereo Out"},
	    {"stereo to mono", kStereo, &stereo, &mono, kResultFalse, kStereo, kStereo, u"Stereo In",
	     u"Stereo Out"},
	    {"5.1", kMono, &fiveOne, &fiveOne, kResultFalse, kStereo, kStereo, u"Stereo In",
	     u"Stereo Out"},
	    {"empty", kStereo, &empty, &empty, kResultFalse, kStereo, kStereo, u"Stereo In",
	     u"Stereo Out"},
	    {"null", kMono, nullptr, nullptr, kResultFalse, kMono, kMono, u"Mono In", u"Mono Out"},
	};
	for (const auto& r : requests)
	{
		SCOPED_TRACE (r.name);
		// A new pair for each request, so no arrangement carries over from the previous case.
		PluginPair pair;
		ASSERT_TRUE (pair.valid ());
		IAudioProcessor& processor = *pair.processor;
		SpeakerArrangement before = r.before;
		// The starting arrangement is accepted on both sides first, so each outcome is measured
		// from a known arrangement and not from the default one.
		ASSERT_EQ (processor.setBusArrangements (&before, 1, &before, 1), kResultTrue);

		EXPECT_EQ (processor.setBusArrangements (r.in, 1, r.out, 1), r.result);

		SpeakerArrangement in = 0, out = 0;
		EXPECT_EQ (processor.getBusArrangement (kInput, 0, in), kResultOk);
		EXPECT_EQ (processor.getBusArrangement (kOutput, 0, out), kResultOk);
		EXPECT_EQ (in, r.inAfter);
		EXPECT_EQ (out, r.outAfter);
		BusInfo inInfo{}, outInfo{};
		pair.component->getBusInfo (kAudio, kInput, 0, inInfo);
		pair.component->getBusInfo (kAudio, kOutput, 0, outInfo);
		EXPECT_EQ (text (inInfo.name), r.inName);
		EXPECT_EQ (text (outInfo.name), r.outName);
		// Equal counts are required because the block below is built with one channel count for
		// both buses.
		ASSERT_EQ (inInfo.channelCount, outInfo.channelCount);

		// A block on the buses as they are now: every output channel is written.
		ProcessSetup setup{kRealtime, kSample32, 64, 48000.};
		ASSERT_EQ (processor.setupProcessing (setup), kResultOk);
		ASSERT_EQ (pair.component->setActive (true), kResultOk);
		processor.setProcessing (true);
		TestBlock<float> block (64, inInfo.channelCount);
		block.fillInputs (0.25f);
		for (auto& channel : block.outputs)
			std::fill (channel.begin (), channel.end (), NAN);
		EXPECT_EQ (processor.process (block.data), kResultOk);
		for (const auto& channel : block.outputs)
			for (float sample : channel)
				ASSERT_TRUE (std::isfinite (sample));
		EXPECT_FALSE (block.reported ().empty ());
		// Processing stops and the component is deactivated before the next request's pair is
		// made.
		processor.setProcessing (false);
		pair.component->setActive (false);
	}
}

TEST (HostProcessor, SampleSizesAndLatency)
{
	PluginPair pair;
	ASSERT_TRUE (pair.valid ());
	IAudioProcessor& processor = *pair.processor;
	EXPECT_EQ (processor.canProcessSampleSize (kSample32), kResultTrue);
	EXPECT_EQ (processor.canProcessSampleSize (kSample64), kResultTrue);
	// 2 is neither kSample32 nor kSample64, so it is refused both as a query and inside a set-up.
	EXPECT_EQ (processor.canProcessSampleSize (2), kResultFalse);
	ProcessSetup refused{kRealtime, 2, 512, 44100.};
	EXPECT_EQ (processor.setupProcessing (refused), kResultFalse);
	EXPECT_EQ (processor.getLatencySamples (), 0u);
}

TEST (HostProcessor, StateStreamThroughTheComponent)
{
	PluginPair pair;
	ASSERT_TRUE (pair.valid ());
	IComponent& component = *pair.component;
	EXPECT_EQ (componentState (component), kDefaultState);

	// 0.25 for every float field, bypass 1
	std::vector<uint8_t> incoming;
	// Nine fields of four bytes make a 36-byte state. Field 4 is written as the integer 1, and the
	// other eight as the float 0.25.
	for (int i = 0; i < 9; ++i)
	{
		if (i == 4)
			appendLE32 (incoming, 1);
		else
			appendFloatLE (incoming, 0.25f);
	}
	struct Case
	{
		size_t length;
		tresult result;
		size_t bytesTaken; // the state afterwards: incoming bytes up to here, then the defaults
	};
	// A short state changes nothing.
	for (const auto& c :
	     {Case{35, kResultFalse, 0}, Case{18, kResultFalse, 0}, Case{0, kResultFalse, 0},
	      Case{36, kResultOk, 36}, Case{40, kResultOk, 36}})
	{
		SCOPED_TRACE (c.length);
		// Each case starts from the defaults. This also checks that the default bytes are accepted
		// as a state.
		ASSERT_EQ (component.setState (owned (new ByteStream (kDefaultState))), kResultOk);
		auto bytes = incoming;
		// resize cuts the short cases to 35, 18 or 0 bytes and pads the 40-byte case with four
		// 0x11 bytes. That case is accepted, but only its first 36 bytes reach the state, so the
		// tail is ignored.
		bytes.resize (c.length, 0x11);
		EXPECT_EQ (component.setState (owned (new ByteStream (bytes))), c.result);

		auto expected = kDefaultState;
		// For the refused cases bytesTaken is 0, so expected stays kDefaultState. For 36 and 40 it
		// becomes exactly the 36 incoming bytes.
		std::copy (incoming.begin (), incoming.begin () + c.bytesTaken, expected.begin ());
		EXPECT_EQ (componentState (component), expected);
	}
}

TEST (HostProcessor, ProcessesABlockAndReportsMeters)
{
	PluginPair pair;
	ASSERT_TRUE (pair.valid ());
	// kSample64, so the block is built as TestBlock<double>.
	ProcessSetup setup{kRealtime, kSample64, 256, 48000.};
	ASSERT_EQ (pair.processor->setupProcessing (setup), kResultOk);
	ASSERT_EQ (pair.component->setActive (true), kResultOk);
	pair.processor->setProcessing (true);

	TestBlock<double> block (256);
	for (size_t i = 0; i < 256; ++i)
	{
		// Two sines of different amplitude and rate, so the two channels carry different signals.
		block.inputs[0][i] = 0.5 * std::sin (0.05 * i);
		block.inputs[1][i] = 0.25 * std::sin (0.07 * i);
	}
	EXPECT_EQ (pair.processor->process (block.data), kResultOk);
	const auto reported = block.reported ();
	EXPECT_FALSE (reported.empty ());
	for (const auto& entry : reported)
	{
		// Every reported id lies in 10..13, the four read-only level parameters the controller
		// lists, and each one carries a single value for the block.
		EXPECT_GE (entry.first, 10u);
		EXPECT_LE (entry.first, 13u);
		EXPECT_EQ (entry.second.size (), 1u);
	}

	pair.processor->setProcessing (false);
	EXPECT_EQ (pair.component->setActive (false), kResultOk);
}

} // namespace
} // namespace Test
} // namespace Vastor
