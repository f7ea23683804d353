// The oscillator of the pan modes: its phase, advanced by an increment every
// sample and wrapped below 2 pi, and the sine of every phase, bit for bit the C
// library's std::sin (float), four at a time where the processor allows it and
// a check at load time found the library's bits (spatialsinelanes.h).
#pragma once

#include "kernels/spatialfilters.h"

#include <cmath>
#include <cstdint>

namespace Steinberg
{
namespace Vst
{

static constexpr double kSpatialTwoPi = 2. * kSpatialPi;

// The phase step per sample of an oscillator at 0.351 + 8.82 * color Hz. Below
// about 9.2 Hz it would pass 2 pi, and a phase wrapped once per sample would
// climb for good; there whole turns, which change no sine, are taken off.
inline float oscillatorIncrement (float color, float rateScale)
{
	const double increment = (static_cast<double> (color) * 0.0012566370f + 0.00005f) * rateScale;
	return static_cast<float> (increment >= kSpatialTwoPi ? std::fmod (increment, kSpatialTwoPi)
	                                                      : increment);
}

// Advances the oscillator's phase by one sample, wrapping it below 2 pi.
inline float oscillatorAdvance (float phase, float increment)
{
	constexpr double twoPi = kSpatialTwoPi;
	phase = phase + increment;
	if (static_cast<double> (phase) >= twoPi)
		phase = static_cast<float> (static_cast<double> (phase) - twoPi);
	return phase;
}

// sines[i] = std::sin (phase[i]) for i < n; sines may be phase.
void sinesOfPhases (const float* phase, float* sines, int32_t n);

} // namespace Vst
} // namespace Steinberg
