// QS_Peaking_1b: coefficients, the sign-flipping offset, its allpass response
// and the separate channel states.

#include "kernels/qs_peaking_1b.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace Steinberg
{
namespace Vst
{
namespace
{

const double kPi = 3.141592653589793;

// Opens the filter's fields to the tests.
class PeakingProbe : public QS_Peaking_1b
{
public:
	using QS_Peaking_1b::antiDenormal;
	using QS_Peaking_1b::apCoeff;
	using QS_Peaking_1b::negCosTheta;
	using QS_Peaking_1b::QS_Peaking_1b;
	using QS_Peaking_1b::stateLeft;
	using QS_Peaking_1b::stateRight;
};

// Holds the inputs, the rate and the parameters that the filter reads through the pointers it
// takes at construction. The filter is declared last, so those fields already exist when it is
// built. A test that changes params or rate must call updateCoefficients before stepping again.
struct Rig
{
	float left{0.f};
	float right{0.f};
	float rate{1.f};
	PeakingParams params;
	PeakingProbe filter{&left, &right, &params, &rate};

	// Writes both inputs before processSample, which reads them through the stored pointers.
	void step (float l, float r)
	{
		left = l;
		right = r;
		filter.processSample ();
	}
};

TEST (QSPeaking, OutputsAreTheFieldsAddresses)
{
	Rig rig;
	rig.filter.updateCoefficients ();
	rig.step (0.5f, -0.25f);
	// Each output points at its channel's y1, so it reads the most recent output sample of that
	// channel.
	EXPECT_EQ (*rig.filter.leftOutput (), rig.filter.stateLeft.y1);
	EXPECT_EQ (*rig.filter.rightOutput (), rig.filter.stateRight.y1);
	EXPECT_NE (rig.filter.leftOutput (), rig.filter.rightOutput ());
}

TEST (QSPeaking, OffsetStartsPositiveAndFlipsBeforeEverySample)
{
	Rig rig;
	EXPECT_EQ (rig.filter.antiDenormal, 1e-24);
	rig.filter.updateCoefficients ();
	rig.step (0.f, 0.f);
	EXPECT_EQ (rig.filter.antiDenormal, -1e-24);
	// Silent input, zero state: the first output is the offset of that sample.
	EXPECT_EQ (*rig.filter.leftOutput (), static_cast<float> (-1e-24));
	rig.step (0.f, 0.f);
	EXPECT_EQ (rig.filter.antiDenormal, 1e-24);
	rig.step (0.f, 0.f);
	EXPECT_EQ (rig.filter.antiDenormal, -1e-24);
}

TEST (QSPeaking, CoefficientsByHand)
{
	Rig rig;
	// Worked numbers: with r = 0.91875, theta = 0.4505 * r * pi ≈ 1.300 rad, so negCosTheta ≈
	// -0.268. t = tan(0.363 * r * 0.5) ≈ 0.168, so apCoeff ≈ 0.712.
	rig.params = {0.5f, 0.2f, 1.f};
	rig.rate = 44100.f / 48000.f;
	rig.filter.updateCoefficients ();
	const double r = rig.rate;
	const double theta = (0.5 * 0.899 + 0.001) * r * kPi;
	EXPECT_NEAR (rig.filter.negCosTheta, -std::cos (theta), 1e-6);
	const double t = std::tan ((0.45 - 0.2 * 0.435) * r * 0.5);
	EXPECT_NEAR (rig.filter.apCoeff, (1 - t) / (1 + t), 1e-6);

	// Below 0.5 the band is six times wider; exactly 0.5 leaves it unscaled.
	rig.params.narrowMode = 0.49f;
	rig.filter.updateCoefficients ();
	EXPECT_NEAR (rig.filter.apCoeff, (1 - 6 * t) / (1 + 6 * t), 1e-6);
	rig.params.narrowMode = 0.5f;
	rig.filter.updateCoefficients ();
	EXPECT_NEAR (rig.filter.apCoeff, (1 - t) / (1 + t), 1e-6);
}

TEST (QSPeaking, FrequencyZeroPassesTheInput)
{
	// Both narrow settings are tried, since either side of 0.5 scales t differently.
	for (float narrow : {0.f, 1.f})
	{
		Rig rig;
		rig.params = {0.f, 0.7f, narrow};
		rig.filter.updateCoefficients ();
		EXPECT_EQ (rig.filter.apCoeff, 1.f);
		const float in[] = {0.5f, -0.25f, 0.75f, 0.f, 0.1f, -0.9f, 0.3f, 0.3f};
		for (float x : in)
		{
			rig.step (x, -x);
			// The 5e-6 margin leaves room for float rounding and the ±1e-24 offset.
			EXPECT_NEAR (*rig.filter.leftOutput (), x, 5e-6);
			EXPECT_NEAR (*rig.filter.rightOutput (), -x, 5e-6);
		}
	}
}

TEST (QSPeaking, ChannelsShareCoefficientsButNotState)
{
	Rig rig;
	rig.params = {0.3f, 0.5f, 1.f};
	rig.filter.updateCoefficients ();
	rig.step (1.f, 0.f);
	// After an impulse on the left only, the right channel holds nothing but the offset, around
	// 1e-24, so it stays below 1e-22.
	for (int i = 0; i < 30; ++i)
	{
		EXPECT_LE (std::fabs (*rig.filter.rightOutput ()), 1e-22f) << i;
		rig.step (0.f, 0.f);
	}

	Rig equal;
	equal.params = rig.params;
	equal.filter.updateCoefficients ();
	for (int i = 0; i < 30; ++i)
	{
		const float x = std::sin (0.3f * i);
		equal.step (x, x);
		// Both channels use the same coefficients and offset, so equal inputs give equal outputs
		// sample by sample.
		EXPECT_EQ (*equal.filter.leftOutput (), *equal.filter.rightOutput ());
	}
}

TEST (QSPeaking, IsAnAllpassTurningHalfWayAtTheCentre)
{
	// Drive a sine at the centre frequency: the steady output has the input's
	// amplitude and lags it by 180 degrees.
	Rig rig;
	rig.params = {0.2f, 0.5f, 1.f};
	rig.filter.updateCoefficients ();
	const double theta = (0.2 * 0.899 + 0.001) * kPi;
	double inPower = 0, outPower = 0, cross = 0;
	for (int i = 0; i < 20000; ++i)
	{
		const float x = static_cast<float> (std::sin (theta * i));
		rig.step (x, 0.f);
		// The first 10000 samples are skipped so that the start-up transient has died away before
		// power is measured.
		if (i >= 10000)
		{
			const double y = *rig.filter.leftOutput ();
			inPower += double (x) * x;
			outPower += y * y;
			cross += double (x) * y;
		}
	}
	EXPECT_NEAR (outPower / inPower, 1.0, 1e-3);
	// A cross term of -1 times the input power means the output is the input inverted: a lag of
	// 180 degrees.
	EXPECT_NEAR (cross / inPower, -1.0, 1e-2);

	// And the transfer function has unit magnitude off the centre too.
	const double a = rig.filter.apCoeff;
	// The numerator's coefficients are the denominator's in reverse order (a, e, 1 against 1, e,
	// a), so |H| = 1 at every w.
	const double e = (a + 1) * rig.filter.negCosTheta;
	for (double w : {0.1, 1.0, 2.5})
	{
		const std::complex<double> z1 = std::polar (1.0, -w);
		const std::complex<double> H = (a + e * z1 + z1 * z1) / (1.0 + e * z1 + a * z1 * z1);
		EXPECT_NEAR (std::abs (H), 1.0, 1e-9);
	}
}

} // namespace
} // namespace Vst
} // namespace Steinberg
