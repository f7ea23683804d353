// One-step entry points into the kernels' building blocks that only the tests
// use: a delay cursor on a whole kernel state, and the crossover step with the
// full sum and a plain offset, against which the kernel's shortcuts are checked.
#pragma once

#include "kernels/spatialdelay.h"
#include "kernels/spatialfilters.h"

namespace Steinberg
{
namespace Vst
{

inline DelayCursor delayCursor (SpatialState& s)
{
	return {s.delayLine1, s.delayLine2, s.writeIndex, s.readIndex, s.tapCounter};
}

// One sample through a crossover section with every term of the sum; the
// offset is added to the low band in double precision.
inline CrossoverBands crossoverStep (const SectionCoeffs& c, SectionState& s, float x,
                                     double antiDenormal)
{
	return crossoverAdvance (s, x, addOffset (crossoverSum (c, s, x), antiDenormal));
}

} // namespace Vst
} // namespace Steinberg
