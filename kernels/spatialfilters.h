// Filter building blocks of the spatial kernels: the crossover low-pass section
// and the first-order allpass, with their per-block coefficients.
#pragma once

#include "kernels/spatialstate.h"

#include <cmath>

namespace Steinberg
{
namespace Vst
{

static constexpr double kSpatialPi = 3.14159265358979323846;

// Low and high band of one crossover step; the two add up to the input.
struct CrossoverBands
{
	float low;
	float high;
};

// Crossover low-pass with its cutoff at freq * 5000 + 100 Hz; rateScale is
// 44100 divided by the sample rate. The angle is formed in double precision.
inline SectionCoeffs crossoverCoeffs (float freq, float rateScale)
{
	const float cutoff = freq * 5000.f + 100.f;
	const float omega = static_cast<float> (2. * kSpatialPi * cutoff * rateScale * (1.f / 44100.f));
	const float sn = std::sin (omega * 0.5f);
	const float cs = std::cos (omega * 0.5f);

	SectionCoeffs c;
	c.b0 = sn;
	c.b1 = sn;
	c.b2 = 0.f;
	c.a1 = sn - cs;
	c.a2 = 0.f;
	c.gain = 1.f / (cs + sn);
	return c;
}

// One sample through a crossover section. The offset is added to the low band
// in double precision; the high band is what the low band leaves of x.
inline CrossoverBands crossoverStep (const SectionCoeffs& c, SectionState& s, float x,
                                     double antiDenormal)
{
	const float sum = ((c.b1 * s.x1 + c.b0 * x) + c.b2 * s.x2 - c.a1 * s.y1 - c.a2 * s.y2) * c.gain;
	const float y = static_cast<float> (static_cast<double> (sum) + antiDenormal);
	s.x2 = s.x1;
	s.x1 = x;
	s.y2 = s.y1;
	s.y1 = y;
	return {y, x - y};
}

// Coefficient of the first-order allpass that breaks at 22.05 + 110.25 * widen Hz.
// The argument is single precision except for the factor pi.
inline float allpassCoeff (float widen, float rateScale)
{
	const float arg = (widen * 0.0025f + 0.0005f) * rateScale;
	const float t = std::tan (static_cast<float> (kSpatialPi * arg));
	return (1.f - t) / (1.f + t);
}

// One sample through the first-order allpass; -1 at DC, +1 at Nyquist.
inline float allpassStep (float coeff, AllpassState& s, float x, double antiDenormal)
{
	const float sum = (coeff * x - s.x1) + coeff * s.y1;
	const float y = static_cast<float> (static_cast<double> (sum) + antiDenormal);
	s.x1 = x;
	s.y1 = y;
	return y;
}

} // namespace Vst
} // namespace Steinberg
