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

const std::vector<uint8_t> kDefaultState = {0xCD, 0xCC, 0x4C, 0x3E, 0xCD, 0xCC, 0x4C, 0x3E, 0xCD,
                                            0xCC, 0x4C, 0x3E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F};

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
		ASSERT_EQ (component.getBusInfo (bus.type, bus.dir, 0, info), kResultOk);
		EXPECT_EQ (text (info.name), bus.name);
		EXPECT_EQ (info.channelCount, bus.channels);
		EXPECT_EQ (info.busType, kMain);
		EXPECT_EQ (info.flags, uint32 (BusInfo::kDefaultActive));
	}
}

TEST (HostProcessor, ArrangementsAndSampleSizes)
{
	PluginPair pair;
	ASSERT_TRUE (pair.valid ());
	IAudioProcessor& processor = *pair.processor;

	struct Request
	{
		SpeakerArrangement in, out;
		tresult result;
		SpeakerArrangement inAfter, outAfter;
		const char16_t* inName;
		int32 channels;
	};
	using namespace SpeakerArr;
	const Request requests[] = {
	    {kMono, kMono, kResultOk, kMono, kMono, u"Mono In", 1},
	    {kMono, kStereo, kResultFalse, kStereo, kStereo, u"Stereo In", 2},
	    {kStereo, kStereo, kResultTrue, kStereo, kStereo, u"Stereo In", 2},
	    {k51, k51, kResultFalse, kStereo, kStereo, u"Stereo In", 2},
	};
	for (auto r : requests)
	{
		EXPECT_EQ (processor.setBusArrangements (&r.in, 1, &r.out, 1), r.result);
		SpeakerArrangement in = 0, out = 0;
		EXPECT_EQ (processor.getBusArrangement (kInput, 0, in), kResultOk);
		EXPECT_EQ (processor.getBusArrangement (kOutput, 0, out), kResultOk);
		EXPECT_EQ (in, r.inAfter);
		EXPECT_EQ (out, r.outAfter);
		BusInfo info{};
		pair.component->getBusInfo (kAudio, kInput, 0, info);
		EXPECT_EQ (text (info.name), r.inName);
		EXPECT_EQ (info.channelCount, r.channels);
	}

	EXPECT_EQ (processor.canProcessSampleSize (kSample32), kResultTrue);
	EXPECT_EQ (processor.canProcessSampleSize (kSample64), kResultTrue);
	EXPECT_EQ (processor.canProcessSampleSize (2), kResultFalse);
	ProcessSetup refused{kRealtime, 2, 512, 44100.};
	EXPECT_EQ (processor.setupProcessing (refused), kResultFalse);
	EXPECT_EQ (processor.getLatencySamples (), 0u);
	EXPECT_EQ (processor.getTailSamples (), 0u);
}

TEST (HostProcessor, StateStreamThroughTheComponent)
{
	PluginPair pair;
	ASSERT_TRUE (pair.valid ());
	IComponent& component = *pair.component;
	EXPECT_EQ (componentState (component), kDefaultState);

	// 0.25 for every float field, bypass 1
	std::vector<uint8_t> incoming;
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
		ASSERT_EQ (component.setState (owned (new ByteStream (kDefaultState))), kResultOk);
		auto bytes = incoming;
		bytes.resize (c.length, 0x11);
		EXPECT_EQ (component.setState (owned (new ByteStream (bytes))), c.result);

		auto expected = kDefaultState;
		std::copy (incoming.begin (), incoming.begin () + c.bytesTaken, expected.begin ());
		EXPECT_EQ (componentState (component), expected);
	}
}

TEST (HostProcessor, ProcessesABlockAndReportsMeters)
{
	PluginPair pair;
	ASSERT_TRUE (pair.valid ());
	ProcessSetup setup{kRealtime, kSample64, 256, 48000.};
	ASSERT_EQ (pair.processor->setupProcessing (setup), kResultOk);
	ASSERT_EQ (pair.component->setActive (true), kResultOk);
	pair.processor->setProcessing (true);

	TestBlock<double> block (256);
	for (size_t i = 0; i < 256; ++i)
	{
		block.inputs[0][i] = 0.5 * std::sin (0.05 * i);
		block.inputs[1][i] = 0.25 * std::sin (0.07 * i);
	}
	EXPECT_EQ (pair.processor->process (block.data), kResultOk);
	const auto reported = block.reported ();
	EXPECT_FALSE (reported.empty ());
	for (const auto& entry : reported)
	{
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
