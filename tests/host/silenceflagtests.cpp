// Silence flags as hosts set them, through the bundle: a block flagged silent on some of its
// channels sounds and meters as the same audio does without flags, and silence after sound
// still gives the ring of the sound before it and the meters falling with it.

#include "tests/host/activeprocessor.h"

#include "entry/ids.h"

#include "gtest/gtest.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Vastor
{
namespace Test
{
namespace
{

constexpr int32 kBlock = 128;
constexpr double kRate = 48000.;
constexpr int kLoudBlocks = 4;
// What an output that a flag calls silent may differ by from the twin's: the residue of a
// ring that has died away.
constexpr double kRungOut = 1e-5;

struct FlagCase
{
	const char* name;
	uint64 flags;
};
const FlagCase kFlagCases[] = {
    {"none", 0},
    {"left", 0x1},
    {"right", 0x2},
    {"both", 0x3},
    {"bits beyond the channels", (uint64 (1) << 2) | (uint64 (1) << 63)},
};

template <typename SampleT>
SampleT tone (int32 channel, int64_t t)
{
	const double rate = channel == 0 ? 0.031 : 0.047;
	return static_cast<SampleT> ((channel == 0 ? 0.5 : 0.375) * std::sin (rate * double (t)));
}

template <typename SampleT>
bool allZero (const std::vector<SampleT>& samples)
{
	return std::all_of (samples.begin (), samples.end (), [] (SampleT s) { return s == 0; });
}

template <typename SampleT>
double peak (const std::vector<SampleT>& samples)
{
	double most = 0.;
	for (SampleT s : samples)
		most = std::max (most, std::fabs (double (s)));
	return most;
}

template <typename SampleT>
class SilenceFlags : public ::testing::Test
{
};
using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE (SilenceFlags, SampleTypes);

// Loud blocks, then blocks whose flagged channels hold zeros and whose other channels go on
// with the tone, in the mode that rings longest, until well past the tail. Every block is
// compared with a twin that gets the same audio without flags: the same samples and the
// same meter reports, except that an output flagged silent holds zeros where the twin's ring
// has died away below 1e-5.
TYPED_TEST (SilenceFlags, FlaggedBlocksSoundAndMeterAsAnUnflaggedTwin)
{
	using SampleT = TypeParam;
	for (const FlagCase& c : kFlagCases)
	{
		for (const bool inPlace : {false, true})
		{
			SCOPED_TRACE (::testing::Message ()
			              << "flags " << c.name << (inPlace ? ", in place" : ", separate"));
			ActiveProcessor<SampleT> subject (kRate, kBlock);
			ActiveProcessor<SampleT> twin (kRate, kBlock);
			const uint32 tail = subject.pair.processor->getTailSamples ();
			ASSERT_GT (tail, 0u);
			const int numBlocks = kLoudBlocks + int (tail / kBlock) + 4;
			bool reportedWhileSilent = false;
			uint64 lastFlags = 0;
			for (int n = 0; n < numBlocks; ++n)
			{
				SCOPED_TRACE (::testing::Message () << "block " << n);
				const bool flagged = n >= kLoudBlocks;
				TestBlock<SampleT> block (kBlock, 2, inPlace);
				TestBlock<SampleT> same (kBlock);
				for (int32 ch = 0; ch < 2; ++ch)
				{
					const bool silent = flagged && (c.flags & (uint64 (1) << ch));
					for (int32 i = 0; i < kBlock; ++i)
					{
						const SampleT x =
						    silent ? SampleT (0) : tone<SampleT> (ch, int64_t (n) * kBlock + i);
						block.inputs[ch][i] = x;
						same.inputs[ch][i] = x;
					}
				}
				if (n == 0)
				{
					for (TestBlock<SampleT>* b : {&block, &same})
					{
						b->setParam (kModeId, {0.6}); // M->S Ambient
						b->setParam (kWidenId, {1.});
						b->setParam (kColorId, {1.});
					}
				}
				block.inBus.silenceFlags = flagged ? c.flags : 0;
				block.outBus.silenceFlags = 0x3; // what the host's flags held before
				same.outBus.silenceFlags = 0x3;
				ASSERT_EQ (subject.process (block), kResultOk);
				ASSERT_EQ (twin.process (same), kResultOk);

				const auto& out = inPlace ? block.inputs : block.outputs;
				for (int32 ch = 0; ch < 2; ++ch)
				{
					if (block.outBus.silenceFlags & (uint64 (1) << ch))
					{
						EXPECT_TRUE (allZero (out[ch])) << "output " << ch << " flagged silent";
						EXPECT_LT (peak (same.outputs[ch]), kRungOut) << "output " << ch;
					}
					else
					{
						EXPECT_EQ (out[ch], same.outputs[ch]) << "output " << ch;
					}
				}
				EXPECT_EQ (block.outBus.silenceFlags & ~uint64 (0x3), 0u);
				const auto reported = block.reported ();
				EXPECT_EQ (reported, same.reported ());
				if (n == kLoudBlocks)
					reportedWhileSilent = !reported.empty ();
				lastFlags = block.outBus.silenceFlags;
			}
			if (c.flags == 0x3)
			{
				// The meters fall from the first silent block on, and once the ring has died
				// away the outputs say so.
				EXPECT_TRUE (reportedWhileSilent);
				EXPECT_EQ (lastFlags, 0x3u);
			}
			else
			{
				EXPECT_EQ (lastFlags, 0u);
			}
		}
	}
}

} // namespace
} // namespace Test
} // namespace Vastor
