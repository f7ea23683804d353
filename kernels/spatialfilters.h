// Filter building blocks of the spatial kernels: the crossover low-pass section
// and the first-order allpass, with their per-block coefficients.
#pragma once

#include "kernels/spatialstate.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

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

// The highest cutoff and allpass break the kernels use, as a fraction of the
// sample rate: below Nyquist, where both filters are stable. From 11,025 Hz
// up no setting reaches it (the crossover tops out at 5,100 Hz).
static constexpr float kHighestBreakOfRate = 0.47f;

// Crossover low-pass with its cutoff at freq * 5000 + 100 Hz, or at
// kHighestBreakOfRate of the rate where that is lower; rateScale is 44100
// divided by the sample rate. The angle is formed in double precision.
inline SectionCoeffs crossoverCoeffs (float freq, float rateScale)
{
	constexpr double highestAngle = 2. * kSpatialPi * kHighestBreakOfRate;
	const float cutoff = freq * 5000.f + 100.f;
	const double angle = 2. * kSpatialPi * cutoff * rateScale * (1.f / 44100.f);
	const float omega = static_cast<float> (angle > highestAngle ? highestAngle : angle);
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

// The anti-denormal offset as the sample loop carries it: its value for the
// current sample (the sign flips every sample), the magnitude from which adding
// it cannot change a single-precision sum (offsetNegligibleFrom) and the largest
// magnitude of x2 and y2 for which firstOrderSum may drop their terms.
struct SampleOffset
{
	double value;
	float negligibleFrom;
	float vanishingTermsUpTo;
};

// Adds the offset in double precision and rounds back to single precision.
inline float addOffset (float sum, double offset)
{
	return static_cast<float> (static_cast<double> (sum) + offset);
}

// 2^29 |offset|, rounded up to a float and at least the smallest positive one.
// A float s with |s| at or above it is nonzero, and half its spacing exceeds
// |s| 2^-25, so s + offset (and the double rounding of it) lies far closer to s
// than to any neighbour and rounds back to s. An offset that is not finite
// gives NaN, which no magnitude reaches.
inline float offsetNegligibleFrom (double offset)
{
	const double bound = std::fabs (offset) * 0x1p29;
	if (!(bound <= FLT_MAX))
		return NAN;
	float f = static_cast<float> (bound);
	if (static_cast<double> (f) < bound)
		f = std::nextafter (f, INFINITY);
	return f > FLT_TRUE_MIN ? f : FLT_TRUE_MIN;
}

// The sample loop's offset for a block that starts with `offset`.
inline SampleOffset sampleOffset (double offset)
{
	return {offset, offsetNegligibleFrom (offset), offset != 0. ? FLT_MAX : -1.f};
}

// addOffset without the double-precision round trip where it gives sum itself
// (a predictable branch); zeros, tiny sums and NaN take the exact route.
inline float addOffset (float sum, const SampleOffset& offset)
{
	if (__builtin_expect (std::fabs (sum) >= offset.negligibleFrom, 1))
		return sum;
	return addOffset (sum, offset.value);
}

// What adding the offset made of the latest sum of one filter step that took
// the round trip, for each sign of the offset (which flips, keeping its
// magnitude): a sum with the same bits gives the same result. In digital
// silence a filter's sums settle into a cycle of two samples near the offset,
// and the step takes its result from here: the processor predicts the
// comparison, so the result waits neither for the sum nor for the round trip
// through double precision, which otherwise lies in the filter's feedback from
// one sample to the next. Sums that skip the round trip leave it alone.
template <typename Value>
struct OffsetMemo
{
	Value sum[2]; // [1] where the offset's sign bit is set
	Value result[2];
};

inline int offsetSign (double offset)
{
	return std::signbit (offset) ? 1 : 0;
}

// The key of an empty entry: a signalling NaN, which no arithmetic operation
// delivers, so no sum has its bits.
inline float noSum ()
{
	return std::numeric_limits<float>::signaling_NaN ();
}

inline OffsetMemo<float> emptyOffsetMemo ()
{
	return {{noSum (), noSum ()}, {0.f, 0.f}};
}

inline bool sameFloatBits (float a, float b)
{
	uint32_t x, y;
	std::memcpy (&x, &a, sizeof x);
	std::memcpy (&y, &b, sizeof y);
	return x == y;
}

// addOffset (sum, offset), through the memo where the sum repeats the latest
// one that took the round trip with this offset (a predictable branch in
// silence); a sum that takes the round trip is recorded in it.
inline float addOffset (float sum, const SampleOffset& offset, OffsetMemo<float>& memo)
{
	if (__builtin_expect (std::fabs (sum) >= offset.negligibleFrom, 1))
		return sum;
	const int k = offsetSign (offset.value);
	if (sameFloatBits (sum, memo.sum[k]))
		return memo.result[k];
	const float y = addOffset (sum, offset.value);
	memo.sum[k] = sum;
	memo.result[k] = y;
	return y;
}

// The section's weighted sum before the gain and the offset.
inline float crossoverSum (const SectionCoeffs& c, const SectionState& s, float x)
{
	return ((c.b1 * s.x1 + c.b0 * x) + c.b2 * s.x2 - c.a1 * s.y1 - c.a2 * s.y2) * c.gain;
}

// crossoverSum without its b2 and a2 terms, for the coefficients of
// crossoverCoeffs, whose b2 and a2 are 0: the same single-precision operations
// in the same order, on one section (float) or on sections side by side in
// lanes (FloatLanes). With x2 and y2 finite the dropped terms are zeros, which
// can change only the sign of a zero sum; a nonzero offset then replaces that
// zero. So the short sum stands for the full one wherever shortSumHolds.
template <typename Value>
inline Value shortSum (const SectionCoeffs& c, Value x1, Value x, Value y1)
{
	return ((c.b1 * x1 + c.b0 * x) - c.a1 * y1) * c.gain;
}

// Where shortSum gives crossoverSum's value: x2 and y2 finite and the offset
// nonzero (vanishingTermsUpTo is then FLT_MAX, else -1). An infinite or NaN x2
// or y2 (0 * inf is NaN) fails, and so does every value with a zero offset.
template <typename Magnitude>
inline auto shortSumHolds (Magnitude x2, Magnitude y2, const SampleOffset& offset)
{
	return (x2 <= offset.vanishingTermsUpTo) & (y2 <= offset.vanishingTermsUpTo);
}

// crossoverSum for the coefficients of crossoverCoeffs, through shortSum where it holds.
inline float firstOrderSum (const SectionCoeffs& c, const SectionState& s, float x,
                            const SampleOffset& offset)
{
	if (__builtin_expect (shortSumHolds (std::fabs (s.x2), std::fabs (s.y2), offset), 1))
		return shortSum (c, s.x1, x, s.y1);
	return crossoverSum (c, s, x);
}

// Shifts the section's state by one sample and splits x into its two bands.
inline CrossoverBands crossoverAdvance (SectionState& s, float x, float y)
{
	s.x2 = s.x1;
	s.x1 = x;
	s.y2 = s.y1;
	s.y1 = y;
	return {y, x - y};
}

// One sample through a crossover section with the coefficients of
// crossoverCoeffs. The offset is added to the low band in double precision
// (where it can change it); the high band is what the low band leaves of x.
// Three dependent operations from y1 to y in the usual case.
inline CrossoverBands crossoverStep (const SectionCoeffs& c, SectionState& s, float x,
                                     const SampleOffset& offset)
{
	return crossoverAdvance (s, x, addOffset (firstOrderSum (c, s, x, offset), offset));
}
inline CrossoverBands crossoverStep (const SectionCoeffs& c, SectionState& s, float x,
                                     const SampleOffset& offset, OffsetMemo<float>& memo)
{
	return crossoverAdvance (s, x, addOffset (firstOrderSum (c, s, x, offset), offset, memo));
}

// Coefficient of the first-order allpass that breaks at 22.05 + 110.25 * widen Hz,
// or at kHighestBreakOfRate of the rate where that is lower (below about 282 Hz).
// The argument is single precision except for the factor pi.
inline float allpassCoeff (float widen, float rateScale)
{
	const float wanted = (widen * 0.0025f + 0.0005f) * rateScale;
	const float arg = wanted > kHighestBreakOfRate ? kHighestBreakOfRate : wanted;
	const float t = std::tan (static_cast<float> (kSpatialPi * arg));
	return (1.f - t) / (1.f + t);
}

// The first-order allpass's sum before the offset, and its state shifted by one sample.
inline float allpassSum (float coeff, const AllpassState& s, float x)
{
	return (coeff * x - s.x1) + coeff * s.y1;
}
inline float allpassAdvance (AllpassState& s, float x, float y)
{
	s.x1 = x;
	s.y1 = y;
	return y;
}

// One sample through the first-order allpass; -1 at DC, +1 at Nyquist.
template <typename Offset>
inline float allpassStep (float coeff, AllpassState& s, float x, const Offset& antiDenormal)
{
	return allpassAdvance (s, x, addOffset (allpassSum (coeff, s, x), antiDenormal));
}
inline float allpassStep (float coeff, AllpassState& s, float x, const SampleOffset& offset,
                          OffsetMemo<float>& memo)
{
	return allpassAdvance (s, x, addOffset (allpassSum (coeff, s, x), offset, memo));
}

} // namespace Vst
} // namespace Steinberg
