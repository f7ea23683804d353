// One NaN or infinite input sample (as a faulty plug-in earlier in a chain hands over) in
// every mode and both sample widths: the block that carries it lets no non-finite sample or
// meter out and keeps what it computed before it, and the blocks after it sound as those of
// a new processor fed the same input.

#include "tests/processor/processortesthelpers.h"

#include "entry/ids.h"

#include "gtest/gtest.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace Vastor
{
namespace Test
{
namespace
{

constexpr int32 kBlock = 64; // even, so the anti-denormal offset has a new processor's sign
constexpr int32 kBadAt = 17; // where the bad sample sits in its block
constexpr int kLaterBlocks = 3;

template <typename SampleT>
class NonFiniteSample : public ::testing::Test
{
protected:
	// A processor at 44.1 kHz in the mode, with some width and colour so that the delays,
	// the allpass and the oscillator all take part.
	IPtr<AGain> makeGain (int mode)
	{
		auto gain = makeInitialisedGain (&host);
		ProcessSetup setup{kRealtime, sizeof (SampleT) == 4 ? kSample32 : kSample64, kBlock,
		                   44100.};
		EXPECT_EQ (gain->setupProcessing (setup), kResultOk);
		EXPECT_EQ (gain->setActive (true), kResultOk);
		gain->fMode = static_cast<float> (mode / 10.);
		gain->fWiden = 0.6f;
		gain->fColor = 0.01f;
		return gain;
	}

	// Block number n of a fixed noise signal, different on each channel.
	static void fill (TestBlock<SampleT>& block, int n)
	{
		uint32_t x = 12345u + static_cast<uint32_t> (n);
		for (auto& channel : block.inputs)
		{
			for (auto& s : channel)
			{
				x = x * 1664525u + 1013904223u;
				s = static_cast<SampleT> (0.8 * (static_cast<double> (x >> 8) / 8388608.0 - 1.0));
			}
		}
	}

	static bool allFinite (const std::vector<SampleT>& samples, size_t count)
	{
		for (size_t i = 0; i < count; ++i)
		{
			if (!std::isfinite (samples[i]))
				return false;
		}
		return true;
	}

	static bool sameBits (const std::vector<SampleT>& a, const std::vector<SampleT>& b,
	                      size_t count)
	{
		return std::memcmp (a.data (), b.data (), count * sizeof (SampleT)) == 0;
	}

	HostApplication host;
};

using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE (NonFiniteSample, SampleTypes);

TYPED_TEST (NonFiniteSample, LeavesNothingNonFiniteAndLaterBlocksSoundAsFromANewProcessor)
{
	using SampleT = TypeParam;
	const SampleT badSamples[] = {std::numeric_limits<SampleT>::quiet_NaN (),
	                              std::numeric_limits<SampleT>::infinity ()};
	for (int mode = 0; mode <= 10; ++mode)
	{
		for (SampleT bad : badSamples)
		{
			SCOPED_TRACE (::testing::Message () << "mode " << mode << ", bad sample " << bad);
			auto hit = this->makeGain (mode);   // gets the bad sample
			auto clean = this->makeGain (mode); // the same input without it
			auto fresh = this->makeGain (mode); // only the blocks after it

			TestBlock<SampleT> block (kBlock);
			TestBlock<SampleT> cleanBlock (kBlock);
			this->fill (block, 0);
			ASSERT_EQ (hit->process (block.data), kResultOk);
			this->fill (cleanBlock, 0);
			ASSERT_EQ (clean->process (cleanBlock.data), kResultOk);

			this->fill (block, 1);
			this->fill (cleanBlock, 1);
			block.inputs[0][kBadAt] = bad;
			block.inputs[1][kBadAt] = bad;
			block.clearChanges ();
			ASSERT_EQ (hit->process (block.data), kResultOk);
			ASSERT_EQ (clean->process (cleanBlock.data), kResultOk);
			for (int c = 0; c < 2; ++c)
			{
				EXPECT_TRUE (this->allFinite (block.outputs[c], kBlock)) << "channel " << c;
				EXPECT_TRUE (this->sameBits (block.outputs[c], cleanBlock.outputs[c], kBadAt))
				    << "what came before the bad sample stays, channel " << c;
			}
			for (const auto& report : block.reported ())
				EXPECT_TRUE (std::isfinite (report.second.at (0))) << "meter " << report.first;

			for (int n = 2; n < 2 + kLaterBlocks; ++n)
			{
				TestBlock<SampleT> later (kBlock);
				TestBlock<SampleT> expected (kBlock);
				this->fill (later, n);
				this->fill (expected, n);
				ASSERT_EQ (hit->process (later.data), kResultOk);
				ASSERT_EQ (fresh->process (expected.data), kResultOk);
				for (int c = 0; c < 2; ++c)
				{
					ASSERT_TRUE (this->allFinite (later.outputs[c], kBlock))
					    << "block " << n << ", channel " << c;
					EXPECT_TRUE (this->sameBits (later.outputs[c], expected.outputs[c], kBlock))
					    << "block " << n << ", channel " << c;
				}
				EXPECT_EQ (std::memcmp (hit->meterValues, fresh->meterValues, sizeof (float) * 4),
				           0)
				    << "meters of block " << n;
			}
		}
	}
}

// A mono bus carries the bad sample on its only channel; the next block is finite again.
TYPED_TEST (NonFiniteSample, MonoBlockRecoversToo)
{
	using SampleT = TypeParam;
	for (int mode : {0, 6, 9})
	{
		SCOPED_TRACE (mode);
		auto gain = this->makeGain (mode);
		TestBlock<SampleT> block (kBlock, 1, true);
		this->fill (block, 0);
		block.inputs[0][kBadAt] = std::numeric_limits<SampleT>::quiet_NaN ();
		ASSERT_EQ (gain->process (block.data), kResultOk);
		EXPECT_TRUE (this->allFinite (block.inputs[0], kBlock)) << "in place";

		TestBlock<SampleT> next (kBlock, 1);
		this->fill (next, 1);
		ASSERT_EQ (gain->process (next.data), kResultOk);
		EXPECT_TRUE (this->allFinite (next.outputs[0], kBlock));
	}
}

} // namespace
} // namespace Test
} // namespace Vastor
