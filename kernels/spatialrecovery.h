// Recovery of the spatial kernels from a block that left their state non-finite
// (a NaN or an infinity among the input samples, or an overflow), which would
// otherwise make every later output sample NaN: the check after a block and the
// return of the state to its construction values.
#pragma once

#include "kernels/spatialstate.h"

namespace Steinberg
{
namespace Vst
{

// True when the block wrote only finite output samples and left the filter,
// allpass and oscillator state and its own meter values finite. A non-finite
// sample that reached a filter stays in that filter's output history, also
// when it has not reached an output yet; one that reached a peak (an infinity
// in) shows in the meter values. The kernel notes its outputs as it meters
// them, so this reads only a flag and fifteen floats.
bool spatialBlockStayedFinite (const SpatialState& state, const float meterValues[4]);

// Puts the state back to its construction values: filter, allpass and oscillator
// state zero, both delay lines cleared, the indices as constructed. Allocates nothing.
void resetSpatialState (SpatialState& state);

} // namespace Vst
} // namespace Steinberg
