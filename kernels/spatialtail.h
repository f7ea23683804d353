// How long the spatial kernels ring on after their input falls silent: the
// tail a processor reports to its host, derived from the sample rate.
#pragma once

#include <cstdint>

namespace Steinberg
{
namespace Vst
{

// Samples after the last sound until every output sample of the kernels stays
// below 1e-5 (input within -1 to 1), in the mode and at the settings that ring
// longest: the furthest delay tap, or the allpass's own ring, followed by the
// decay of the crossover at its lowest cutoff. 0 for a rate that is no number
// or not positive; UINT32_MAX where the count would not fit.
uint32_t spatialTailSamples (double sampleRate);

} // namespace Vst
} // namespace Steinberg
