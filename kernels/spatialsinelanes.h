// The four-lane sine behind sinesOfPhases and its gate, for the oscillator
// and its tests only: the kernels reach the sine through sinesOfPhases.
#pragma once

#include <cmath>
#include <cstdint>

namespace Steinberg
{
namespace Vst
{

// Whether sinesOfPhases takes the four-lane route in this process: the
// lanes are built in, the processor has FMA and AVX2, and sineLanesMatch
// found the library's bits when the module loaded.
extern const bool gSineLanesInUse;

// out[i] = the four-lane sine of phase[i] for i < n (std::sin where the
// lanes are not built in); out may be phase.
void sineLanes (const float* phase, float* out, int32_t n);

// The load-time check, with the library sine as a parameter so that it can be
// tried against other sines: true if the four-lane sine gives librarySine's
// bits on every probe phase. False where the processor lacks FMA or AVX2 or
// the lanes are not built in. It is a guard on the phases it samples, not a
// proof for every phase: that is the exhaustive test of the oscillator's
// phases on the machine that runs the test suite.
bool sineLanesMatch (float (*librarySine) (float));

} // namespace Vst
} // namespace Steinberg
