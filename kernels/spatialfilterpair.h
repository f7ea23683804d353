// Two crossover sections with the same coefficients, stepped side by side in
// the lanes of one SSE register: the left and right chains of the S->S modes.
#pragma once

#include "kernels/spatialfilters.h"

#include <emmintrin.h>

namespace Steinberg
{
namespace Vst
{

// Four single-precision lanes and their 32-bit integer view; a pair uses lanes
// 0 (section A) and 1 (section B) and keeps lanes 2 and 3 at zero.
typedef float FloatLanes __attribute__ ((vector_size (16)));
typedef int32_t IntLanes __attribute__ ((vector_size (16)));

// The states of sections A and B, lane by lane as in SectionState.
struct SectionPair
{
	FloatLanes x1;
	FloatLanes x2;
	FloatLanes y1;
	FloatLanes y2;
};

inline SectionPair pairOf (const SectionState& a, const SectionState& b)
{
	return {FloatLanes{a.x1, b.x1, 0.f, 0.f}, FloatLanes{a.x2, b.x2, 0.f, 0.f},
	        FloatLanes{a.y1, b.y1, 0.f, 0.f}, FloatLanes{a.y2, b.y2, 0.f, 0.f}};
}

inline SectionState sectionOf (const SectionPair& p, int lane)
{
	return {p.x1[lane], p.x2[lane], p.y1[lane], p.y2[lane]};
}

inline FloatLanes magnitude (FloatLanes v)
{
	return (FloatLanes)((IntLanes)v & 0x7fffffff);
}

// Whether lanes 0 and 1 of a comparison's result are both true.
inline bool bothSections (IntLanes condition)
{
	return (_mm_movemask_ps ((__m128)condition) & 3) == 3;
}

// addOffset (sum, offset) in lanes 0 and 1: the same round trip through double
// precision, lane by lane (the conversions round as the scalar casts do); lanes
// 2 and 3 come out zero. The result stays in its register, with no lane moved.
inline FloatLanes addOffsetPair (FloatLanes sum, double offset)
{
	const __m128d wide = _mm_add_pd (_mm_cvtps_pd ((__m128)sum), _mm_set1_pd (offset));
	return (FloatLanes)_mm_cvtpd_ps (wide);
}

// crossoverStep (c, A, x[0], offset) and crossoverStep (c, B, x[1], offset) at
// once, bit for bit. Lane by lane the sum is firstOrderSum's short sum, the same
// single-precision operations in the same order, wherever its guard holds in
// both lanes; otherwise both sections take the scalar step. The offset goes
// through addOffsetPair unless both sums are beyond the magnitude from which
// adding it changes nothing.
inline FloatLanes crossoverStepPair (const SectionCoeffs& c, SectionPair& s, FloatLanes x,
                                     const SampleOffset& offset)
{
	FloatLanes y = ((c.b1 * s.x1 + c.b0 * x) - c.a1 * s.y1) * c.gain;
	const float bound = offset.vanishingTermsUpTo;
	if (__builtin_expect (!bothSections ((magnitude (s.x2) <= bound) & (magnitude (s.y2) <= bound)),
	                      0))
	{
		for (int lane = 0; lane < 2; ++lane)
		{
			SectionState one = sectionOf (s, lane);
			y[lane] = crossoverStep (c, one, x[lane], offset).low;
		}
	}
	else if (__builtin_expect (!bothSections (magnitude (y) >= offset.negligibleFrom), 0))
		y = addOffsetPair (y, offset.value);
	s.x2 = s.x1;
	s.x1 = x;
	s.y2 = s.y1;
	s.y1 = y;
	return y;
}

} // namespace Vst
} // namespace Steinberg
