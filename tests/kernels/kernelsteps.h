// Entry points into the kernels' building blocks that only the tests use: a
// delay cursor on a whole kernel state, the crossover step with the full sum
// and a plain offset, against which the kernel's shortcuts are checked, and
// the oscillator's phases and sines as one stretch of the kernel takes them.
#pragma once

#include "kernels/spatialdelay.h"
#include "kernels/spatialfilters.h"
#include "kernels/spatialoscillator.h"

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

// Advances phase n times with oscillatorAdvance, writes the sine of each new
// phase to sines[i] through sinesOfPhases, as a stretch of the pan modes does,
// and returns the last phase (phase itself for n = 0).
inline float oscillatorSines (float phase, float increment, int32_t n, float sines[])
{
	for (int32_t i = 0; i < n; ++i)
		sines[i] = phase = oscillatorAdvance (phase, increment);
	sinesOfPhases (sines, sines, n);
	return phase;
}

} // namespace Vst
} // namespace Steinberg
