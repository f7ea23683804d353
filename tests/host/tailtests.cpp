// The tail the bundle reports against the ring it is measured to have: at several sample
// rates and in every mode, the samples after the input stops until every output sample
// stays below 1e-5.

#include "tests/host/activeprocessor.h"

#include "entry/ids.h"

#include "gtest/gtest.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace Vastor
{
namespace Test
{
namespace
{

constexpr int32 kBlock = 512;
constexpr double kRungOut = 1e-5;

// Full-scale input that sets the filters and delay lines ringing: steady mid, steady side,
// and noise on both channels.
enum class Drive
{
	mid,
	side,
	noise
};

struct Settings
{
	double widen;
	double color;
	double freq;
};

// Samples from the first silent one to the last output sample at or above 1e-5, plus one;
// the input is loud for `loudSamples`, then silent for `quietSamples`.
int64_t ringOut (double rate, int mode, const Settings& s, Drive drive, int64_t loudSamples,
                 int64_t quietSamples)
{
	ActiveProcessor<float> subject (rate, kBlock);
	std::mt19937 random (5);
	std::uniform_real_distribution<float> full (-1.f, 1.f);
	int64_t last = -1;
	for (int64_t start = 0; start < loudSamples + quietSamples; start += kBlock)
	{
		TestBlock<float> block (kBlock);
		if (start == 0)
		{
			block.setParam (kModeId, {mode / 10.});
			block.setParam (kWidenId, {s.widen});
			block.setParam (kColorId, {s.color});
			block.setParam (kFreqId, {s.freq});
		}
		for (int32 i = 0; i < kBlock && start + i < loudSamples; ++i)
		{
			block.inputs[0][i] = drive == Drive::noise ? full (random) : 1.f;
			block.inputs[1][i] =
			    drive == Drive::noise ? full (random) : (drive == Drive::mid ? 1.f : -1.f);
		}
		EXPECT_EQ (subject.process (block), kResultOk);
		for (const auto& channel : block.outputs)
		{
			for (int32 i = 0; i < kBlock; ++i)
			{
				if (start + i >= loudSamples && std::fabs (channel[i]) >= kRungOut)
					last = std::max (last, start + i - loudSamples);
			}
		}
	}
	return last + 1;
}

// The tail covers the longest ring of each mode over the settings at both ends of Widen,
// Color and Freq, and, as it is one value for every mode, says little more than the mode
// that rings longest needs.
TEST (HostTail, ReportedTailCoversTheMeasuredRingOfEveryMode)
{
	for (double rate : {8000., 44100., 48000., 96000., 192000.})
	{
		SCOPED_TRACE (::testing::Message () << rate << " Hz");
		PluginPair pair;
		ASSERT_TRUE (pair.valid ());
		ProcessSetup setup{kRealtime, kSample32, kBlock, rate};
		ASSERT_EQ (pair.processor->setupProcessing (setup), kResultOk);
		const int64_t tail = pair.processor->getTailSamples ();
		// Loud long enough to fill the longest delay; silent long enough to see the ring end.
		const int64_t loud = tail + kBlock;
		const int64_t quiet = 2 * tail + kBlock;

		int64_t longest = 0;
		for (int mode = 0; mode <= 10; ++mode)
		{
			int64_t ring = 0;
			for (double widen : {0., 1.})
				for (double color : {0., 1.})
					for (double freq : {0., 1.})
						for (Drive drive : {Drive::mid, Drive::side, Drive::noise})
							ring = std::max (ring, ringOut (rate, mode, {widen, color, freq}, drive,
							                                loud, quiet));
			EXPECT_GT (ring, 0) << "mode " << mode;
			EXPECT_LE (ring, tail) << "mode " << mode;
			longest = std::max (longest, ring);
		}
		EXPECT_LE (double (tail), 1.1 * double (longest));
	}
}

// The tail is told for the rate set up, before activation as after it; a set-up the
// processor refuses leaves it as it was.
TEST (HostTail, TailFollowsTheRateSetUp)
{
	PluginPair pair;
	ASSERT_TRUE (pair.valid ());
	IAudioProcessor& processor = *pair.processor;
	ProcessSetup setup{kRealtime, kSample32, 128, 44100.};
	ASSERT_EQ (processor.setupProcessing (setup), kResultOk);
	const uint32 at44 = processor.getTailSamples ();
	ASSERT_EQ (pair.component->setActive (true), kResultOk);
	EXPECT_EQ (processor.getTailSamples (), at44);
	ASSERT_EQ (pair.component->setActive (false), kResultOk);

	setup.sampleRate = 88200.;
	ASSERT_EQ (processor.setupProcessing (setup), kResultOk);
	const uint32 at88 = processor.getTailSamples ();
	EXPECT_GT (at88, at44 + at44 / 2);
	EXPECT_LE (at88, 2 * at44 + 2);

	for (double hostile : {0., -48000., std::nan (""), HUGE_VAL})
	{
		setup.sampleRate = hostile;
		EXPECT_NE (processor.setupProcessing (setup), kResultOk);
		EXPECT_EQ (processor.getTailSamples (), at88);
	}
}

} // namespace
} // namespace Test
} // namespace Vastor
