// Two crossover sections with the same coefficients, stepped side by side in
// lanes 0 and 1 of one FloatLanes: the left and right chains of the S->S modes.
#pragma once

#include "kernels/spatialfilters.h"
#include "kernels/spatiallanes.h"

namespace Steinberg
{
namespace Vst
{

// The states of sections A (lane 0) and B (lane 1), lane by lane as in
// SectionState; lanes 2 and 3 stay zero.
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

// Whether lanes 0 and 1 of a comparison's result are both true.
inline bool bothSections (IntLanes condition)
{
	return (laneMask (condition) & 3) == 3;
}

inline OffsetMemo<FloatLanes> emptyOffsetMemoPair ()
{
	const FloatLanes none{noSum (), noSum (), noSum (), noSum ()};
	return {{none, none}, {}};
}

// crossoverStep (c, A, x[0], offset) and crossoverStep (c, B, x[1], offset) at
// once, bit for bit: lane by lane the same shortSum wherever it holds in both
// lanes (otherwise each lane's firstOrderSum), and the offset added to both
// lanes through double precision unless both sums are beyond the magnitude
// from which adding it changes nothing, or both repeat the latest pair that
// took the round trip with this offset (the memo, as in addOffset).
inline FloatLanes crossoverStepPair (const SectionCoeffs& c, SectionPair& s, FloatLanes x,
                                     const SampleOffset& offset, OffsetMemo<FloatLanes>& memo)
{
	FloatLanes sum = shortSum (c, s.x1, x, s.y1);
	if (__builtin_expect (
	        !bothSections (shortSumHolds (magnitude (s.x2), magnitude (s.y2), offset)), 0))
	{
		for (int lane = 0; lane < 2; ++lane)
			sum[lane] = firstOrderSum (c, sectionOf (s, lane), x[lane], offset);
	}
	FloatLanes y = sum;
	if (__builtin_expect (!bothSections (magnitude (sum) >= offset.negligibleFrom), 0))
	{
		const int k = offsetSign (offset.value);
		if (bothSections (sameBitsLanes (sum, memo.sum[k])))
			y = memo.result[k];
		else
		{
			y = addOffsetLanes01 (sum, offset.value);
			memo.sum[k] = sum;
			memo.result[k] = y;
		}
	}
	s.x2 = s.x1;
	s.x1 = x;
	s.y2 = s.y1;
	s.y1 = y;
	return y;
}

} // namespace Vst
} // namespace Steinberg
