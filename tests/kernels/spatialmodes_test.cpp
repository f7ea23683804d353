// Every mode against its textbook form in double precision: first-order
// low-pass and allpass, taps as delayed copies, the oscillator as n increments.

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

// Checks each mode 0 to 10 of the spatial kernel against reference formulas worked out in double
// precision. formulas builds the expected A and B outputs from lowBand, allpassed and minus, using
// the same Setting the test then writes into the kernel's parameters. ModeFormula runs every mode
// at both sample sizes over three settings and compares only from Expected::from on, where the
// delayed taps have filled. The NeutralSettings tests pin down widen and focus values whose
// results can be checked exactly or nearly so. The last test shows that the 64-bit path forms the
// mid signal in double precision.
const double kPi = 3.141592653589793;

// Bilinear first-order low-pass y = (K (x + x1) + (1 - K) y1) / (1 + K).
std::vector<double> lowBand (const std::vector<double>& x, double K)
{
	std::vector<double> y (x.size ());
	double x1 = 0, y1 = 0;
	for (size_t i = 0; i < x.size (); ++i)
	{
		// With K = tan(pi fc / fs) the DC gain is 1: for a constant input of 1, a steady y
		// satisfies y (1 + K) = 2K + (1 - K) y, so y = 1.
		y[i] = (K * (x[i] + x1) + (1 - K) * y1) / (1 + K);
		x1 = x[i];
		y1 = y[i];
	}
	return y;
}

// First-order allpass ap = a h - h1 + a ap1.
std::vector<double> allpassed (const std::vector<double>& h, double a)
{
	std::vector<double> out (h.size ());
	double h1 = 0, ap1 = 0;
	for (size_t i = 0; i < h.size (); ++i)
	{
		// Since t > 0, a = (1 - t) / (1 + t) stays below 1, and the DC gain is -1: a constant h =
		// 1 settles at out (1 - a) = a - 1, so out = -1.
		out[i] = a * h[i] - h1 + a * ap1;
		h1 = h[i];
		ap1 = out[i];
	}
	return out;
}

// Sized by a; b must be at least as long.
std::vector<double> minus (const std::vector<double>& a, const std::vector<double>& b)
{
	std::vector<double> r (a.size ());
	for (size_t i = 0; i < a.size (); ++i)
		r[i] = a[i] - b[i];
	return r;
}

// Parameter values written as-is into the kernel's params by ModeFormula, so both sides see the
// same numbers.
struct Setting
{
	double sampleRate;
	double widen;
	double freq;
	double color;
	double focus; // with Dynamic on
};

struct Expected
{
	std::vector<double> A, B;
	// Before this index a tap still reads its initial zeros, so samples there are not compared.
	size_t from; // first sample (0-based) the delayed copies describe
};

// The mode's A and B for inputs l and r, written as the textbook formulas.
Expected formulas (int mode, const Setting& s, const std::vector<double>& l,
                   const std::vector<double>& r)
{
	const size_t n = l.size ();
	// Tap lengths are given at 44100 Hz and stretch with the rate, e.g. 96000 / 44100 is about
	// 2.177.
	const double lengthScale = s.sampleRate / 44100.0;
	// The crossover sits at freq * 5000 + 100 Hz, e.g. freq 0.2 gives 1100 Hz.
	const double K = std::tan (kPi * (s.freq * 5000 + 100) / s.sampleRate);
	// The allpass corner moves from 22.05 Hz at widen 0 to 132.3 Hz at widen 1; widen 0.6 gives
	// 88.2 Hz.
	const double t = std::tan (kPi * (22.05 + 110.25 * s.widen) / s.sampleRate);
	const double a = (1 - t) / (1 + t);
	// Focus 0 gives M = 1 (all effect); focus 1 gives M of about -0.0000079870, leaving the dry
	// term (1 - M) x almost alone.
	const double M = (std::exp (-0.000007987054) - 1) * s.focus + (1 - s.focus);
	const double k = M * s.widen;

	std::vector<double> m (n);
	for (size_t i = 0; i < n; ++i)
		m[i] = (l[i] + r[i]) / 2;
	// Modes 0 to 6 split the mid signal; modes 7 to 10 split the left input, and modes 7 and 9
	// also use the right input's bands yR and hR.
	const std::vector<double> y = lowBand (mode <= 6 ? m : l, K);
	const std::vector<double> h = minus (mode <= 6 ? m : l, y);
	const std::vector<double> yR = lowBand (r, K);
	const std::vector<double> hR = minus (r, yR);
	const std::vector<double> ap = allpassed (h, a);

	// Tap of length len returns the input len - 1 samples back; f-spaced ambient taps
	// return f - 1, 2f - 1, 3f - 1 and 4f - 1 samples back.
	const size_t spread = static_cast<size_t> ((s.color * 1500 + 50) * lengthScale);
	const size_t delay = static_cast<size_t> ((s.widen * 2900 + 1) * lengthScale);
	const size_t f = static_cast<size_t> ((s.color * 800 + 400) * lengthScale);

	// from stays 0 for modes without taps, so every sample is compared.
	Expected e{std::vector<double> (n), std::vector<double> (n), 0};
	for (size_t i = 0; i < n; ++i)
	{
		switch (mode)
		{
			case 0:
			{
				e.from = spread;
				// h[i - spread + 1] is the high band spread - 1 samples back, matching the tap
				// rule above.
				const double d = i >= spread ? h[i - spread + 1] : 0;
				// The tap is added to A and taken from B, so A + B is always 2m.
				e.A[i] = m[i] + k * d;
				e.B[i] = m[i] - k * d;
				break;
			}
			case 1:
			case 10:
			{
				const std::vector<double>& x = mode == 1 ? m : l;
				// The allpassed high band rejoins the low band, and M blends that wet sum with the
				// dry input; B stays dry.
				e.A[i] = (ap[i] + y[i]) * M + (1 - M) * x[i];
				e.B[i] = mode == 1 ? m[i] : r[i];
				break;
			}
			case 2:
				// At k = 1 A is the low band and B the high band; at k = 0 both are the mid.
				e.A[i] = k * y[i] + (1 - k) * m[i];
				e.B[i] = k * h[i] + (1 - k) * m[i];
				break;
			case 3:
			case 4:
			{
				// The 44100 / sampleRate factor keeps the oscillator's rate in Hz fixed across
				// sample rates.
				const double increment =
				    (s.color * 2 * kPi / 5000 + 0.00005) * 44100 / s.sampleRate;
				// The phase at sample i is (i + 1) increments, and g swings within 1 plus or minus
				// 0.3k.
				const double g = 1 - std::sin (std::fmod ((i + 1) * increment, 2 * kPi)) * k * 0.3;
				const double p = mode == 3 ? h[i] : y[i];
				const double q = mode == 3 ? y[i] : h[i];
				e.A[i] = (g * p + q) * M + (1 - M) * m[i];
				// Using 2 - g mirrors A's gain around 1, so one output's band rises as the other's
				// falls.
				e.B[i] = ((2 - g) * p + q) * M + (1 - M) * m[i];
				break;
			}
			case 5:
			case 8:
			{
				e.from = delay;
				const double d = i >= delay ? h[i - delay + 1] : 0;
				const double x = mode == 5 ? m[i] : l[i];
				e.A[i] = (y[i] + d) * M + (1 - M) * x;
				e.B[i] = mode == 5 ? m[i] : r[i];
				break;
			}
			case 6:
			case 9:
			{
				e.from = 4 * f;
				const std::vector<double>& one = h;
				const std::vector<double>& two = mode == 6 ? h : hR;
				// Until all four taps reach real samples, the expected values stay 0 and lie
				// before from.
				if (i < 4 * f)
					break;
				auto back = [&] (const std::vector<double>& v, size_t samples)
				{ return v[i - samples]; };
				// Weights halve from 0.5 to 0.0625 with alternating signs; mode 6 feeds both taps
				// from the mid high band, while mode 9 alternates left and right high bands.
				const double ta = 0.5 * back (two, f - 1) - 0.25 * back (one, 2 * f - 1) -
				                  0.125 * back (two, 3 * f - 1) + 0.0625 * back (one, 4 * f - 1);
				const double tb = 0.125 * back (one, 3 * f - 1) - 0.25 * back (two, 2 * f - 1) -
				                  0.5 * back (one, f - 1) + 0.0625 * back (two, 4 * f - 1);
				const double x = mode == 6 ? m[i] : l[i];
				const double z = mode == 6 ? m[i] : r[i];
				e.A[i] = x + k * ta;
				e.B[i] = z + k * tb;
				break;
			}
			case 7:
			{
				// With M = 1, widen 0.5 gives gain 0 and the inputs pass unchanged; widen 0 gives
				// +1 and widen 1 gives -1.
				const double gain = 1 - 2 * k;
				e.A[i] = l[i] + gain * hR[i];
				e.B[i] = r[i] + gain * h[i];
				break;
			}
		}
	}
	return e;
}

struct FormulaCase
{
	int mode;
	bool wide;
	Setting setting;
};

class ModeFormula : public testing::TestWithParam<FormulaCase>
{
};

TEST_P (ModeFormula, OutputsFollowTheTextbookForm)
{
	const FormulaCase c = GetParam ();
	// At 96000 Hz with color 0.25, f = 1306 and 4f = 5224, still below n / 2, so the assertion
	// below holds and thousands of samples are compared.
	const size_t n = 12000;
	const std::vector<float> l = noise (n, 3), r = noise (n, 4, 0.6f);
	// Both sample sizes are judged against one reference built from the float inputs widened to
	// double.
	const Expected e = formulas (c.mode, c.setting, widened (l), widened (r));

	KernelRun run;
	run.params = paramsAt (static_cast<float> (c.setting.sampleRate), modeValue (c.mode));
	run.params.widen = static_cast<float> (c.setting.widen);
	run.params.freq = static_cast<float> (c.setting.freq);
	run.params.color = static_cast<float> (c.setting.color);
	run.params.focus = static_cast<float> (c.setting.focus);
	// Dynamic on makes focus shape M as formulas assumes.
	run.params.dynamic = 1.f;

	std::vector<double> A (n), B (n);
	if (c.wide)
		run.stereo (widened (l), widened (r), A, B);
	else
	{
		std::vector<float> a, b;
		run.stereo (l, r, a, b);
		A.assign (a.begin (), a.end ());
		B.assign (b.begin (), b.end ());
	}
	ASSERT_LT (e.from, n / 2);
	for (size_t i = e.from; i < n; ++i)
	{
		// The tolerance covers float rounding in the 32-bit path.
		ASSERT_NEAR (A[i], e.A[i], 2e-5) << "sample " << i;
		ASSERT_NEAR (B[i], e.B[i], 2e-5) << "sample " << i;
	}
}

std::vector<FormulaCase> formulaCases ()
{
	// The second setting has focus 0 (M = 1) and color 0, the shortest taps.
	const Setting settings[] = {
	    {44100, 0.6, 0.2, 0.1, 0.3},
	    {48000, 0.35, 0.05, 0.0, 0.0},
	    {96000, 0.1, 0.6, 0.25, 0.5},
	};
	std::vector<FormulaCase> cases;
	// 11 modes by 2 sample sizes by 3 settings gives 66 cases.
	for (int mode = 0; mode <= 10; ++mode)
		for (bool wide : {false, true})
			for (const Setting& s : settings)
				cases.push_back ({mode, wide, s});
	return cases;
}

INSTANTIATE_TEST_SUITE_P (AllModes, ModeFormula, testing::ValuesIn (formulaCases ()),
                          [] (const testing::TestParamInfo<FormulaCase>& caseInfo)
                          {
	                          // Names read like Mode3_64bit_48000.
	                          return "Mode" + std::to_string (caseInfo.param.mode) +
	                                 (caseInfo.param.wide ? "_64bit_" : "_32bit_") +
	                                 std::to_string (
	                                     static_cast<int> (caseInfo.param.setting.sampleRate));
                          });

//------------------------------------------------------------------------
// Neutral settings, checked exactly where the arithmetic allows.
TEST (NeutralSettings, NoWidthGivesTheMidSignalOrThePlainInputs)
{
	const std::vector<float> l = noise (3000, 8), r = noise (3000, 9);
	// With widen 0, k is exactly 0, so these modes must reproduce the float mid, or for mode 9 the
	// inputs, bit for bit.
	for (int mode : {0, 2, 9})
	{
		KernelRun run;
		run.params = paramsAt (44100.f, modeValue (mode));
		run.params.widen = 0.f;
		run.params.color = 0.f;
		std::vector<float> A, B;
		run.stereo (l, r, A, B);
		for (size_t i = 0; i < l.size (); ++i)
		{
			const float m = (l[i] + r[i]) * 0.5f;
			ASSERT_EQ (A[i], mode == 9 ? l[i] : m) << mode << " " << i;
			ASSERT_EQ (B[i], mode == 9 ? r[i] : m) << mode << " " << i;
		}
	}
	// Only closeness is asserted; for modes 3 and 4 with k = 0, g = 1 and each output is the low
	// and high band summed back.
	for (int mode : {3, 4, 6})
	{
		KernelRun run;
		run.params = paramsAt (44100.f, modeValue (mode));
		run.params.widen = 0.f;
		std::vector<float> A, B;
		run.stereo (l, r, A, B);
		for (size_t i = 0; i < l.size (); ++i)
		{
			const float m = (l[i] + r[i]) * 0.5f;
			ASSERT_NEAR (A[i], m, 1e-6) << mode << " " << i;
			ASSERT_NEAR (B[i], m, 1e-6) << mode << " " << i;
		}
	}
}

TEST (NeutralSettings, MidSideIsNeutralAtHalfWidthAndFlipsTheSidesAtFull)
{
	const std::vector<float> l = noise (500, 8), r = noise (500, 9);
	KernelRun half;
	half.params = paramsAt (44100.f, modeValue (7));
	half.params.widen = 0.5f;
	std::vector<float> A, B;
	half.stereo (l, r, A, B);
	EXPECT_EQ (A, l);
	EXPECT_EQ (B, r);

	// k = -1 at full width, +1 at none: the high bands enter with opposite signs.
	KernelRun none, full;
	// Both runs copy the mode-7 parameters and differ only in widen.
	none.params = full.params = half.params;
	none.params.widen = 0.f;
	full.params.widen = 1.f;
	std::vector<float> nA, nB, fA, fB;
	none.stereo (l, r, nA, nB);
	full.stereo (l, r, fA, fB);
	for (size_t i = 0; i < l.size (); ++i)
	{
		// Gain +1 against -1 makes the two added high bands exact negatives.
		ASSERT_NEAR (nA[i] - l[i], -(fA[i] - l[i]), 1e-6);
		ASSERT_NEAR (nB[i] - r[i], -(fB[i] - r[i]), 1e-6);
	}
}

TEST (NeutralSettings, EqAtFullWidthSplitsLowLeftAndHighRight)
{
	const std::vector<float> l = noise (800, 8), r = noise (800, 9);
	KernelRun run;
	run.params = paramsAt (44100.f, modeValue (2));
	run.params.widen = 1.f;
	std::vector<float> A, B;
	run.stereo (l, r, A, B);
	// 1100 Hz is freq * 5000 + 100 with freq 0.2.
	const double K = std::tan (kPi * 1100 / 44100);
	std::vector<double> m (l.size ());
	for (size_t i = 0; i < l.size (); ++i)
		m[i] = (l[i] + r[i]) * 0.5;
	const std::vector<double> y = lowBand (m, K);
	for (size_t i = 0; i < l.size (); ++i)
	{
		ASSERT_NEAR (A[i], y[i], 1e-6);
		ASSERT_NEAR (B[i], m[i] - y[i], 1e-6);
		// y + (m - y) recombines to the mid.
		ASSERT_NEAR (A[i] + B[i], m[i], 1e-6);
	}
}

TEST (NeutralSettings, NoEffectAmountPassesTheDryPath)
{
	// Dynamic on with Focus 1: M = -0.0000079870, so the dry path dominates.
	const std::vector<float> l = noise (3000, 8), r = noise (3000, 9);
	for (int mode : {1, 5, 8, 10})
	{
		KernelRun run;
		run.params = paramsAt (44100.f, modeValue (mode));
		run.params.dynamic = 1.f;
		run.params.focus = 1.f;
		std::vector<float> A, B;
		run.stereo (l, r, A, B);
		for (size_t i = 0; i < l.size (); ++i)
		{
			const float m = (l[i] + r[i]) * 0.5f;
			// Modes 1 and 5 work on the mid, 8 and 10 on the left input; B is the plain dry path,
			// so it is checked exactly.
			const bool fromMid = mode == 1 || mode == 5;
			// The wet part, though weighted only by M, still leaves differences up to this
			// tolerance.
			ASSERT_NEAR (A[i], fromMid ? m : l[i], 4e-5) << mode << " " << i;
			ASSERT_EQ (B[i], fromMid ? m : r[i]) << mode << " " << i;
		}
	}
}

TEST (SixtyFourBit, MidSignalIsFormedInDoublePrecision)
{
	// u = 2^-24: L rounds up to 0.5 + u and R down to 0.5 as floats, whose float sum
	// 1 + u ties back to 1; the double mean 0.5 + 0.575u rounds to 0.5 + u.
	const double u = std::ldexp (1.0, -24);
	KernelRun run;
	run.params = paramsAt (44100.f, modeValue (2));
	run.params.widen = 0.f; // A = B = m
	std::vector<double> A, B;
	run.stereo (std::vector<double> (1, 0.5 + 0.7 * u), std::vector<double> (1, 0.5 + 0.45 * u), A,
	            B);
	EXPECT_EQ (A[0], 0.5 + u);
	EXPECT_EQ (B[0], 0.5 + u);

	KernelRun narrow;
	narrow.params = run.params;
	std::vector<float> a, b;
	narrow.stereo (std::vector<float> (1, static_cast<float> (0.5 + 0.7 * u)),
	               std::vector<float> (1, static_cast<float> (0.5 + 0.45 * u)), a, b);
	// The float path loses the rounding the double mean keeps, landing on 0.5 instead of 0.5 + u.
	EXPECT_EQ (a[0], 0.5f);
}

} // namespace
} // namespace Test
} // namespace Vastor
