// The single-precision sine of a run of oscillator phases, bit for bit the C
// library's std::sin (float), four phases at a time where the processor and the
// library allow it.
#pragma once

#include <cstdint>

namespace Steinberg
{
namespace Vst
{

// out[i] = std::sin (phase[i]) for i < n; out may be phase.
void sineOfPhases (const float* phase, float* out, int32_t n);

// Whether sineOfPhases takes the four-lane route in this process: the processor
// has FMA and AVX2, and the route gave librarySine's bits on a set of probe
// phases when the module loaded. Otherwise every phase goes to std::sin.
bool sineLanesInUse ();

// The load-time probe, with the library sine as a parameter so that it can be
// tried against other sines: true if the four-lane route gives librarySine's
// bits on every probe phase. False where the processor lacks FMA or AVX2.
bool sineLanesMatch (float (*librarySine) (float));

} // namespace Vst
} // namespace Steinberg
