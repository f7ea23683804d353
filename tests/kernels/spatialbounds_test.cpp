// What the block check after each kernel call sees, and what the kernels do at
// the far ends of the sample rates: a non-finite output sample never passes the
// check unseen, in any mode and either sample size, and at every rate from 1 Hz
// up bounded input gives bounded, audible output with stable filters.

#include "kernels/spatialkernel.h"
#include "kernels/spatialrecovery.h"
#include "tests/kernels/kernelharness.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

namespace Vastor
{
namespace Test
{
namespace
{

using Steinberg::Vst::resetSpatialState;
using Steinberg::Vst::spatialBlockStayedFinite;

constexpr double kPi = 3.14159265358979323846;

template <typename Sample>
bool allFinite (const std::vector<Sample>& v)
{
	for (Sample s : v)
		if (!std::isfinite (s))
			return false;
	return true;
}

template <typename Sample>
double peakOf (const std::vector<Sample>& v)
{
	double peak = 0.;
	for (Sample s : v)
		peak = std::fmax (peak, std::fabs (static_cast<double> (s)));
	return peak;
}

// One stereo block through the kernel in the sample size of `wide`; the outputs
// come back widened to double.
void runBlock (KernelRun& run, bool wide, const std::vector<double>& l,
               const std::vector<double>& r, std::vector<double>& outL, std::vector<double>& outR)
{
	if (wide)
	{
		run.stereo (l, r, outL, outR);
		return;
	}
	std::vector<float> fl (l.begin (), l.end ()), fr (r.begin (), r.end ()), ol, orr;
	run.stereo (fl, fr, ol, orr);
	outL.assign (ol.begin (), ol.end ());
	outR.assign (orr.begin (), orr.end ());
}

std::string modeAndSize (int mode, bool wide)
{
	return "mode " + std::to_string (mode) + (wide ? " 64-bit" : " 32-bit");
}

//------------------------------------------------------------------------
// A single non-finite input sample on one channel, in a stretch's lanes or in
// its tail. In the modes that pass R through (or form the right output from
// it) such a sample can reach an output without touching a filter.
struct BadSample
{
	const char* what;
	double value;
	bool right;
	size_t at;
};

const BadSample kBadSamples[] = {
    {"NaN right, in the lanes", NAN, true, 5},
    {"NaN right, in the tail", NAN, true, 65},
    {"+inf right", INFINITY, true, 18},
    {"-inf right, in the tail", -INFINITY, true, 66},
    {"NaN left", NAN, false, 7},
    {"-inf left", -INFINITY, false, 64},
    {"NaN both", NAN, true, 0},
    {"max then NaN right", NAN, true, 40},
};

TEST (BlockCheck, SeesEveryNonFiniteInputSampleInEveryMode)
{
	for (int mode = 0; mode <= 10; ++mode)
		for (bool wide : {false, true})
			for (const BadSample& bad : kBadSamples)
			{
				const std::string at = modeAndSize (mode, wide) + ", " + bad.what;
				KernelRun run;
				run.params = paramsAt (48000.f, modeValue (mode));
				run.params.widen = 0.7f;
				std::vector<double> outL, outR;

				// A finite block first: no false alarm.
				runBlock (run, wide, widened (noise (300, 5)), widened (noise (300, 6)), outL,
				          outR);
				ASSERT_TRUE (allFinite (outL) && allFinite (outR)) << at;
				ASSERT_TRUE (spatialBlockStayedFinite (*run.state, run.meters)) << at;

				// 67 samples: a stretch of 64 in lanes, then a tail of three.
				std::vector<double> l = widened (noise (67, 7)), r = widened (noise (67, 8));
				(bad.right ? r : l)[bad.at] = bad.value;
				if (bad.at == 0)
					l[0] = bad.value;
				if (bad.at == 40)
					l[39] = r[39] = FLT_MAX;
				runBlock (run, wide, l, r, outL, outR);
				EXPECT_FALSE (spatialBlockStayedFinite (*run.state, run.meters)) << at;
			}
}

// The outputs that were not finite are what the check reports; the filters may
// still be finite (the S->S modes' right output is R itself).
TEST (BlockCheck, ANaNThatReachesOnlyTheOutputIsSeen)
{
	for (int mode : {8, 10})
		for (bool wide : {false, true})
			for (size_t at : {size_t (3), size_t (64)})
			{
				const std::string where = modeAndSize (mode, wide) + " at " + std::to_string (at);
				KernelRun run;
				run.params = paramsAt (44100.f, modeValue (mode));
				std::vector<double> l = widened (noise (66, 1)), r = widened (noise (66, 2));
				r[at] = NAN;
				std::vector<double> outL, outR;
				runBlock (run, wide, l, r, outL, outR);
				ASSERT_TRUE (std::isnan (outR[at])) << where;
				ASSERT_TRUE (std::isfinite (run.state->lpStateA.y1)) << where;
				for (float meter : run.meters)
					ASSERT_TRUE (std::isfinite (meter)) << where;
				EXPECT_FALSE (spatialBlockStayedFinite (*run.state, run.meters)) << where;
			}
}

//------------------------------------------------------------------------
// Finite parameter values far outside 0 to 1 can make every sample NaN; the
// check must see each such block, so that the block is silenced and the next
// one starts afresh, as the processor does.
struct WildParams
{
	const char* what;
	float widen;
	float freq;
	float color;
	float focus;
	float dynamic;
};

const WildParams kWildParams[] = {
    {"huge widen, negative focus", 3e38f, 0.2f, 0.2f, -1.f, 1.f},
    {"large widen, huge focus", 2.4e9f, 0.2f, 0.2f, 2.5e34f, 1.f},
    {"negative widen", -40.f, 0.5f, 0.5f, 0.f, 0.f},
    {"huge negative freq", 0.5f, -1e30f, 0.5f, 0.f, 0.f},
    {"huge color", 1.f, 0.5f, 3e38f, 0.f, 0.f},
    {"everything at the float limit", FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX},
};

TEST (BlockCheck, NoNonFiniteOutputUnseenForWildFiniteParameters)
{
	int badBlocks = 0;
	for (int mode = 0; mode <= 10; ++mode)
		for (bool wide : {false, true})
			for (const WildParams& w : kWildParams)
			{
				const std::string at = modeAndSize (mode, wide) + ", " + w.what;
				KernelRun run;
				run.params = paramsAt (44100.f, modeValue (mode));
				run.params.widen = w.widen;
				run.params.freq = w.freq;
				run.params.color = w.color;
				run.params.focus = w.focus;
				run.params.dynamic = w.dynamic;
				for (uint32_t block = 0; block < 4; ++block)
				{
					std::vector<double> outL, outR;
					runBlock (run, wide, widened (noise (512, 20 + block)),
					          widened (noise (512, 40 + block)), outL, outR);
					const bool outputsFinite = allFinite (outL) && allFinite (outR);
					badBlocks += !outputsFinite;
					if (!spatialBlockStayedFinite (*run.state, run.meters))
						resetSpatialState (*run.state);
					else
						ASSERT_TRUE (outputsFinite) << at << ", block " << block;
				}
			}
	// The table does reach the non-finite outputs it is about.
	EXPECT_GT (badBlocks, 0);
}

//------------------------------------------------------------------------
// Sample rates from 1 Hz up: every block passes the check, stays within a
// few times the input's peak and is not silenced.
struct RateCase
{
	float rate;
	float freq;
};

const RateCase kRates[] = {
    {8000.f, 0.8f}, {8000.f, 1.f}, {9600.f, 1.f}, {10000.f, 1.f}, {11025.f, 1.f},
    {100.f, 0.f},   {100.f, 1.f},  {1.f, 0.f},    {1.f, 1.f},
};

// A sine at 440/8000 of the rate on the left, and on the right one a fifth
// above and a third quieter, so that the side signal is not zero.
std::vector<double> sineAt (double cyclesPerSample, double amplitude, size_t start, size_t n)
{
	std::vector<double> v (n);
	for (size_t i = 0; i < n; ++i)
		v[i] = amplitude * std::sin (2. * kPi * cyclesPerSample * static_cast<double> (start + i));
	return v;
}

TEST (SampleRates, OutputStaysBoundedAndAudibleAtEveryAcceptedRate)
{
	constexpr double inputPeak = 0.5;
	constexpr size_t blockLength = 512;
	for (const RateCase& rc : kRates)
		for (int mode = 0; mode <= 10; ++mode)
			for (bool wide : {false, true})
			{
				const std::string at = modeAndSize (mode, wide) + " at " +
				                       std::to_string (rc.rate) + " Hz, Freq " +
				                       std::to_string (rc.freq);
				KernelRun run;
				run.params = paramsAt (rc.rate, modeValue (mode));
				run.params.freq = rc.freq;
				run.params.widen = 1.f;
				run.params.color = 1.f;
				double lastPeak = 0.;
				for (size_t block = 0; block < 12; ++block)
				{
					std::vector<double> outL, outR;
					const size_t start = block * blockLength;
					runBlock (run, wide, sineAt (0.055, inputPeak, start, blockLength),
					          sineAt (0.0825, inputPeak * 2. / 3., start, blockLength), outL, outR);
					ASSERT_TRUE (spatialBlockStayedFinite (*run.state, run.meters))
					    << at << ", block " << block;
					lastPeak = std::fmax (peakOf (outL), peakOf (outR));
					// Stable filters with gains of at most 1, taps that sum to less
					// than 1 and an oscillator gain of at most 1.3 stay well below this.
					ASSERT_LE (lastPeak, 8. * inputPeak) << at << ", block " << block;
				}
				EXPECT_GE (lastPeak, 0.1 * inputPeak) << at;
			}
}

//------------------------------------------------------------------------
// The crossover's cutoff and the allpass break follow the parameters up to 0.47
// of the sample rate and stop there, below Nyquist; from 11,025 Hz up every
// setting is below that ceiling.
struct BreakCase
{
	float rate;
	float freq;
	float widen;
	double cutoff;  // Hz
	double apBreak; // Hz
};

const BreakCase kBreaks[] = {
    {44100.f, 0.2f, 0.4f, 1100., 66.15}, {11025.f, 1.f, 1.f, 5100., 132.3},
    {10000.f, 1.f, 0.f, 4700., 22.05},   {8000.f, 0.8f, 1.f, 3760., 132.3},
    {8000.f, 0.5f, 0.5f, 2600., 77.175}, {100.f, 0.f, 0.2f, 47., 44.1},
    {100.f, 1.f, 1.f, 47., 47.},         {1.f, 0.f, 0.f, 0.47, 0.47},
};

TEST (SampleRates, CutoffAndAllpassBreakStayBelowNyquist)
{
	for (const BreakCase& c : kBreaks)
	{
		const std::string at = std::to_string (c.rate) + " Hz, Freq " + std::to_string (c.freq) +
		                       ", Widen " + std::to_string (c.widen);
		KernelRun run;
		run.params = paramsAt (c.rate, modeValue (1));
		run.params.freq = c.freq;
		run.params.widen = c.widen;
		std::vector<double> outL, outR;
		runBlock (run, false, {0.}, {0.}, outL, outR);

		// b0 = sin(w/2), a1 = sin(w/2) - cos(w/2), w = 2 pi cutoff / rate.
		const auto& lp = run.state->lpCoeffs;
		const double omega = 2. * std::atan2 (lp.b0, lp.b0 - lp.a1);
		EXPECT_NEAR (omega * c.rate / (2. * kPi), c.cutoff, c.cutoff * 2e-5) << at;
		// The section's pole, (cs - sn) / (cs + sn), lies inside the unit circle.
		EXPECT_LT (std::fabs (-lp.a1 * lp.gain), 1.f) << at;

		// apCoeff = (1 - t) / (1 + t), t = tan(pi * break / rate); |apCoeff| < 1 is stable.
		const double a = run.state->apCoeff;
		EXPECT_LT (std::fabs (a), 1.) << at;
		const double t = (1. - a) / (1. + a);
		EXPECT_NEAR (std::atan (t) * c.rate / kPi, c.apBreak, c.apBreak * 2e-4) << at;
	}
}

// The oscillator of the pan modes keeps its phase in [0, 2 pi) at every rate,
// also where one step is more than a turn, and runs at 0.351 + 8.82 * Color Hz
// (aliased at rates below twice that).
TEST (SampleRates, OscillatorPhaseStaysWithinOneTurn)
{
	for (float rate : {1.f, 5.f, 100.f, 44100.f})
		for (float color : {0.f, 1.f})
		{
			const std::string at = std::to_string (rate) + " Hz, Color " + std::to_string (color);
			KernelRun run;
			run.params = paramsAt (rate, modeValue (3));
			run.params.color = color;
			const std::vector<double> silence (1000, 0.);
			std::vector<double> outL, outR;
			for (int block = 0; block < 20; ++block)
			{
				runBlock (run, false, silence, silence, outL, outR);
				const float phase = run.state->lfoPhase;
				ASSERT_GE (phase, 0.f) << at;
				ASSERT_LT (phase, 2. * kPi) << at;
			}
			// 20,000 steps of (Color * 2 pi / 5000 + 0.00005) * 44100 / rate radians,
			// counted in turns: the phase lands where that many turns end, within
			// the float rounding of the steps and the phase additions.
			const double step =
			    (color * double (0.0012566370f) + double (0.00005f)) * (44100. / rate);
			const double turns = 20000. * step / (2. * kPi);
			const double expected = 2. * kPi * (turns - std::floor (turns));
			const double error = std::remainder (run.state->lfoPhase - expected, 2. * kPi);
			EXPECT_LT (std::fabs (error), 0.05) << at;
		}
}

} // namespace
} // namespace Test
} // namespace Vastor
