// The four meter values of a block, on signals whose peaks are known by hand.

#include "kernels/spatialkernel.h"
#include "tests/kernels/kernelharness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace Vastor
{
namespace Test
{
namespace
{

struct MeterCase
{
	const char* name;
	std::vector<float> left;
	std::vector<float> right;
	float checkMono;
	// Input level, input balance, output level, output balance, worked out by hand.
	double expected[4];
};

const double kLog2 = std::log10 (2.0);

// Mode 9 with Widen 0 passes L and R through unchanged, so A = L and B = R.
std::vector<MeterCase> meterCases ()
{
	return {
	    {"LeftOnly", {1.f, 1.f, 1.f}, {0.f, 0.f, 0.f}, 0.f, {1.0, 1.0, 1.0, 1.0 + 0.125 * kLog2}},
	    {"RightOnly", {0.f, 0.f}, {1.f, 1.f}, 0.f, {1.0, 0.0, 1.0, -0.125 * kLog2}},
	    {"BothEqual",
	     {1.f, 1.f},
	     {1.f, 1.f},
	     0.f,
	     {1.0 + 0.25 * kLog2, 0.5, 1.0 + 0.25 * kLog2, 0.5}},
	    {"Silence", {0.f, 0.f, 0.f}, {0.f, 0.f, 0.f}, 0.f, {0.0, 0.5, 0.0, 0.5}},
	    // Sum and side peak exactly at the floor 0.0001: level 0, balance 0.5; the
	    // output balance doubles the side and so measures 0.0002.
	    {"PeakAtFloor", {0.0001f}, {0.f}, 0.f, {0.0, 0.5, 0.0, 1.0 + 0.125 * std::log10 (0.0002)}},
	    // The doubled output side exactly at the floor.
	    {"OutputSideAtFloor", {0.00005f}, {0.f}, 0.f, {0.0, 0.5, 0.0, 0.5}},
	    // The difference peaks at +1 but the last sample has R above L.
	    {"SignOfLastSample", {1.f, 0.f}, {0.f, 0.5f}, 0.f, {1.0, 0.0, 1.0, -0.125 * kLog2}},
	    // A side level above 0 dB leaves 0..1: 0.5 + (20 log10 2 + 80) * 0.00625.
	    {"SideAboveZeroDecibels",
	     {1.f},
	     {-1.f},
	     0.f,
	     {0.0, 0.5 + (20 * kLog2 + 80) * 0.00625, 0.0, 1.0 + 0.125 * std::log10 (4.0)}},
	    // Level scale: a sum peak of 0.01 (-40 dB) is half way.
	    // The last sample's difference -0.002 gives the sign of both balances.
	    {"HalfLevel",
	     {0.005f, -0.002f},
	     {0.005f, 0.f},
	     0.f,
	     {0.5, 0.5 - (20 * std::log10 (0.002) + 80) * 0.00625, 0.5, -0.125 * std::log10 (0.004)}},
	    // CheckMono makes both outputs equal, yet the output balance sees A - B.
	    {"CheckMonoKeepsTheOutputSide", {1.f}, {0.f}, 1.f, {1.0, 1.0, 1.0, 1.0 + 0.125 * kLog2}},
	};
}

class MeterValues : public testing::TestWithParam<std::tuple<size_t, bool>>
{
};

TEST_P (MeterValues, MatchTheHandWorkedValues)
{
	const MeterCase c = meterCases ()[std::get<0> (GetParam ())];
	const bool wide = std::get<1> (GetParam ());
	KernelRun run;
	run.params = paramsAt (44100.f, modeValue (9));
	run.params.widen = 0.f;
	run.params.checkMono = c.checkMono;
	if (wide)
	{
		std::vector<double> outL, outR;
		run.stereo (as<double> (c.left), as<double> (c.right), outL, outR);
	}
	else
	{
		std::vector<float> outL, outR;
		run.stereo (c.left, c.right, outL, outR);
	}
	for (int k = 0; k < 4; ++k)
		EXPECT_NEAR (run.meters[k], c.expected[k], 2e-6) << c.name << " meter " << k;
}

INSTANTIATE_TEST_SUITE_P (Cases, MeterValues,
                          testing::Combine (testing::Range (size_t (0), meterCases ().size ()),
                                            testing::Bool ()),
                          [] (const testing::TestParamInfo<std::tuple<size_t, bool>>& caseInfo)
                          {
	                          return std::string (
	                                     meterCases ()[std::get<0> (caseInfo.param)].name) +
	                                 (std::get<1> (caseInfo.param) ? "_64bit" : "_32bit");
                          });

TEST (OutputBalance, BothSampleSizesGiveTheExactValueWithinRounding)
{
	// The 64-bit kernel goes through decibels, the 32-bit one does not; both
	// land next to 1 + 0.125 log10(2 L) for A = L, B = 0.
	for (float left : {0.3f, 0.7f, 0.05f, 2.5f})
	{
		const double exact = 1.0 + 0.125 * std::log10 (2.0 * left);
		for (bool wide : {false, true})
		{
			KernelRun run;
			run.params = paramsAt (44100.f, modeValue (9));
			run.params.widen = 0.f;
			if (wide)
			{
				std::vector<double> outL, outR;
				run.stereo (std::vector<double> (1, left), std::vector<double> (1, 0.), outL, outR);
			}
			else
			{
				std::vector<float> outL, outR;
				run.stereo (std::vector<float> (1, left), std::vector<float> (1, 0.f), outL, outR);
			}
			EXPECT_NEAR (run.meters[3], exact, 1e-6) << left << (wide ? " 64" : " 32");
		}
	}
}

TEST (SixtyFourBit, InputDifferenceSignIsTakenInDoublePrecision)
{
	// u = 2^-24. The last sample's L and R both round to 0.5 as floats (difference 0,
	// counted positive) while their double difference is -0.15u: negative.
	const double u = std::ldexp (1.0, -24);
	KernelRun run;
	run.params = paramsAt (44100.f, modeValue (9));
	std::vector<double> outL, outR;
	run.stereo (std::vector<double>{1.0, 0.5 + 0.3 * u}, std::vector<double>{0.0, 0.5 + 0.45 * u},
	            outL, outR);
	EXPECT_NEAR (run.meters[1], 0.0, 1e-6);

	KernelRun narrow;
	narrow.params = run.params;
	std::vector<float> l{1.f, static_cast<float> (0.5 + 0.3 * u)},
	    r{0.f, static_cast<float> (0.5 + 0.45 * u)}, oL, oR;
	narrow.stereo (l, r, oL, oR);
	EXPECT_NEAR (narrow.meters[1], 1.0, 1e-6);
}

TEST (SixtyFourBit, InputSumIsFormedInDoublePrecision)
{
	// Beyond the float range each sample alone, but their double sum 1e38 is not.
	KernelRun run;
	run.params = paramsAt (44100.f, modeValue (9));
	std::vector<double> outL, outR;
	run.stereo (std::vector<double>{1e39}, std::vector<double>{-0.9e39}, outL, outR);
	EXPECT_NEAR (run.meters[0], 38 * 0.25 + 1, 1e-5);
}

} // namespace
} // namespace Test
} // namespace Vastor
