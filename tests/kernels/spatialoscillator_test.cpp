// The oscillator's phases and four-lane sines against one addition at a time
// and the C library's std::sin (float): every phase the oscillator can reach,
// and hostile phases and increments.

#include "kernels/spatiallanes.h"
#include "kernels/spatialoscillator.h"
#include "kernels/spatialsinelanes.h"
#include "tests/kernels/kernelsteps.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Steinberg
{
namespace Vst
{
namespace
{

uint32_t bitsOf (float x)
{
	uint32_t u;
	std::memcpy (&u, &x, sizeof u);
	return u;
}

float floatOf (uint32_t u)
{
	float x;
	std::memcpy (&x, &u, sizeof x);
	return x;
}

float librarySine (float x)
{
	asm("" : "+x"(x)); // the library's result, never one the compiler works out
	return std::sin (x);
}

// Runs the phases with bit patterns first, first + step, ... below `end`
// through sinesOfPhases in runs of `run`, and counts results whose bits differ
// from the library's; the first few go to the test log.
uint64_t mismatchesOver (uint64_t first, uint64_t end, uint64_t step, int32_t run = 4096)
{
	std::vector<float> phases (run), sines (run);
	uint64_t mismatches = 0;
	for (uint64_t u = first; u < end;)
	{
		int32_t n = 0;
		for (; n < run && u < end; ++n, u += step)
			phases[n] = floatOf (static_cast<uint32_t> (u));
		sinesOfPhases (phases.data (), sines.data (), n);
		for (int32_t i = 0; i < n; ++i)
		{
			if (bitsOf (sines[i]) != bitsOf (librarySine (phases[i])) && ++mismatches <= 5)
				ADD_FAILURE () << std::hexfloat << "sin (" << phases[i] << ") gave " << sines[i]
				               << ", the library " << librarySine (phases[i]);
		}
	}
	return mismatches;
}

// Whether this build has the four-lane sine and this processor can run it.
bool processorHasLanes ()
{
#if VASTOR_SSE_LANES
	__builtin_cpu_init ();
	return __builtin_cpu_supports ("fma") && __builtin_cpu_supports ("avx2");
#else
	return false;
#endif
}

TEST (SineOfPhases, TakesTheFourLaneRouteWhereTheProcessorHasIt)
{
	if (!processorHasLanes ())
		GTEST_SKIP () << "no four-lane sine here: every phase goes to the library";
	EXPECT_TRUE (gSineLanesInUse);
}

// The oscillator's phases lie in [0, 2 pi); every float there, both signs.
TEST (SineOfPhases, EveryOscillatorPhaseGivesTheLibrarysBits)
{
	const uint64_t twoPi = bitsOf (static_cast<float> (2. * M_PI));
	EXPECT_EQ (mismatchesOver (0, twoPi + 1, 1), 0u);
	EXPECT_EQ (mismatchesOver (0x80000000u, 0x80000000u + twoPi + 1, 97), 0u);
}

// Every other float, strided: the far ranges the library reduces on its own,
// infinities and NaNs (with their payloads), the tiny and denormal phases.
TEST (SineOfPhases, AnyFloatGivesTheLibrarysBits)
{
	EXPECT_EQ (mismatchesOver (0, uint64_t (1) << 32, 251), 0u);
	const float hostile[] = {0.f,      -0.f,     FLT_TRUE_MIN, -FLT_TRUE_MIN, FLT_MIN, 0x1p-12f,
	                         0x1p-13f, 0.75f,    0.7853982f,   119.99999f,    120.f,   -120.f,
	                         FLT_MAX,  -FLT_MAX, INFINITY,     -INFINITY,     NAN,     -NAN};
	for (float x : hostile)
		EXPECT_EQ (mismatchesOver (bitsOf (x), uint64_t (bitsOf (x)) + 1, 1), 0u) << x;
}

// Every run length and alignment up to two groups of four, in place and not,
// with the lanes of a group mixing the routes.
TEST (SineOfPhases, RunsOfAnyLengthInPlaceOrNot)
{
	const float mixed[] = {1.f, 1e-5f, 200.f, NAN, 3.f, -0.f, 5.5f, INFINITY, 0.5f, 6.2f, -2.f};
	const int32_t total = sizeof (mixed) / sizeof (float);
	for (int32_t start = 0; start < total; ++start)
	{
		for (int32_t n = 0; start + n <= total; ++n)
		{
			float out[16], inPlace[16];
			std::memcpy (inPlace, mixed + start, sizeof (float) * n);
			out[n] = inPlace[n] = 42.f;
			sinesOfPhases (mixed + start, out, n);
			sinesOfPhases (inPlace, inPlace, n);
			for (int32_t i = 0; i < n; ++i)
			{
				const uint32_t expected = bitsOf (librarySine (mixed[start + i]));
				EXPECT_EQ (bitsOf (out[i]), expected) << start << " " << n << " " << i;
				EXPECT_EQ (bitsOf (inPlace[i]), expected) << start << " " << n << " " << i;
			}
			EXPECT_EQ (out[n], 42.f) << "wrote past the run";
			EXPECT_EQ (inPlace[n], 42.f) << "wrote past the run";
		}
	}
}

// Phases and sines of runs that wrap, start anywhere, or grow by hostile
// increments, in runs of every length around the groups of four.
TEST (OscillatorSines, MatchOneAdditionAtATimeAndTheLibrarysSine)
{
	const double twoPi = 2. * M_PI;
	const float largestBelowTwoPi = std::nextafter (static_cast<float> (twoPi), 0.f);
	struct Run
	{
		float phase;
		float increment;
	};
	const Run runs[] = {
	    {0.f, 0.0003f},   // the usual: from the start
	    {6.28f, 0.0003f}, // wraps within the run
	    {largestBelowTwoPi, 0.f},
	    {largestBelowTwoPi, FLT_TRUE_MIN},
	    {6.2f, 0.05f}, // several per group
	    {1.f, 3.f},    // wraps every few samples
	    {0.f, 1e-30f}, // below every float step: the phase stays
	    {0.f, 200.f},  // past 2 pi after one wrap: from 120 on the library takes it
	    {-1.f, 0.25f}, // from a negative phase
	    {0.f, -0.25f}, // down, and never wrapping
	    {-0.f, 0.f},
	    {0.f, NAN},
	    {NAN, 0.001f},
	    {0.f, INFINITY},
	    {0.f, -INFINITY},
	    {1.f, FLT_MAX},
	};
	for (const Run& run : runs)
	{
		for (int32_t n = 0; n <= 70; ++n)
		{
			float sines[72];
			sines[n] = 42.f;
			const float last = oscillatorSines (run.phase, run.increment, n, sines);
			float phase = run.phase;
			for (int32_t i = 0; i < n; ++i)
			{
				phase = oscillatorAdvance (phase, run.increment);
				EXPECT_EQ (bitsOf (sines[i]), bitsOf (librarySine (phase)))
				    << run.phase << " + " << run.increment << ", sample " << i << " of " << n;
			}
			EXPECT_EQ (bitsOf (last), bitsOf (phase)) << run.phase << " + " << run.increment;
			EXPECT_EQ (sines[n], 42.f) << "wrote past the run";
		}
	}
}

// The load-time probe turns the lanes off for a library that rounds otherwise.
TEST (SineOfPhases, ProbeRejectsALibraryThatRoundsDifferently)
{
	if (!processorHasLanes ())
		GTEST_SKIP () << "no four-lane sine here";
	EXPECT_TRUE (sineLanesMatch (librarySine));
	auto correctlyRounded = [] (float x) { return static_cast<float> (std::sin (double (x))); };
	EXPECT_FALSE (sineLanesMatch (correctlyRounded));
	auto offByOneNearOne = [] (float x)
	{ return x >= 1.f && x < 1.02f ? std::nextafter (librarySine (x), 2.f) : librarySine (x); };
	EXPECT_FALSE (sineLanesMatch (offByOneNearOne));
}

} // namespace
} // namespace Vst
} // namespace Steinberg
