// The kernels' tail as a function of the sample rate: what any rate, however hostile,
// gives. How well it covers the measured ring is tested through the bundle.

#include "kernels/spatialtail.h"

#include "gtest/gtest.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Steinberg
{
namespace Vst
{
namespace
{

constexpr uint32_t kMost = std::numeric_limits<uint32_t>::max ();

TEST (SpatialTail, RatesThatAreNoRateGiveNoTail)
{
	for (double rate : {0., -0., -44100., -HUGE_VAL, std::nan ("")})
		EXPECT_EQ (spatialTailSamples (rate), 0u) << rate;
}

TEST (SpatialTail, RatesTooHighToCountTheRingInGiveTheLargestTail)
{
	for (double rate : {1e12, double (FLT_MAX), DBL_MAX, HUGE_VAL})
		EXPECT_EQ (spatialTailSamples (rate), kMost) << rate;
}

// Every rate from the smallest up to those that still give a count gives a tail. From 1 kHz
// on (below it the kernels hold their filters under Nyquist) it never shrinks as the rate
// grows, and from 8 kHz on it is about proportional to the rate.
TEST (SpatialTail, GrowsWithTheRate)
{
	uint32_t previous = 0;
	for (double rate = DBL_MIN; rate < 1e9; rate *= 1.37)
	{
		const uint32_t tail = spatialTailSamples (rate);
		if (rate >= 1000.)
		{
			EXPECT_GE (tail, previous) << rate;
		}
		EXPECT_GT (tail, 0u) << rate;
		EXPECT_LT (tail, kMost) << rate;
		if (rate >= 8000.)
		{
			EXPECT_LT (std::fabs (tail / rate - spatialTailSamples (48000.) / 48000.), 0.01)
			    << rate;
		}
		previous = tail;
	}
}

} // namespace
} // namespace Vst
} // namespace Steinberg
