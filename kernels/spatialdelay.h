// Delay-line steps of the spatial kernels: the single tap and the four ambient
// taps, on 16-bit indices that wrap around the 65,536-slot lines.
#pragma once

#include "kernels/spatialstate.h"

#include <cmath>
#include <cstdint>

namespace Steinberg
{
namespace Vst
{

// A length in samples as an index offset: truncated toward zero, modulo 65,536.
// From 2^39 on every float is a multiple of 65,536; NaN counts as no length.
inline uint16_t delayLength (float samples)
{
	if (!(std::fabs (samples) < 549755813888.f))
		return 0;
	return static_cast<uint16_t> (static_cast<int64_t> (samples));
}

// The delay lines and their indices as the steps see them; the kernel points
// it at its state for a block (or at copies of the indices).
struct DelayCursor
{
	float* line1;
	float* line2;
	uint16_t& writeIndex;
	uint16_t& readIndex;
	uint16_t& tapCounter;
};

inline DelayCursor delayCursor (SpatialState& s)
{
	return {s.delayLine1, s.delayLine2, s.writeIndex, s.readIndex, s.tapCounter};
}

// Writes u at writeIndex, advances the tap by one slot, puts the next write
// `length` slots ahead of it and returns the tap's value.
inline float singleTapStep (const DelayCursor& c, float u, uint16_t length)
{
	c.line1[c.writeIndex] = u;
	c.readIndex = static_cast<uint16_t> (c.readIndex + 1);
	c.writeIndex = static_cast<uint16_t> (c.readIndex + length);
	return c.line1[c.readIndex];
}

// Left and right sums of the four ambient taps.
struct AmbientTaps
{
	float left;
	float right;
};

// Writes u1 and u2 into the two lines, advances the tap base and reads four
// taps `spacing` slots apart from both lines.
inline AmbientTaps ambientStep (const DelayCursor& c, float u1, float u2, uint16_t spacing)
{
	c.line1[c.writeIndex] = u1;
	c.line2[c.writeIndex] = u2;
	c.tapCounter = static_cast<uint16_t> (c.tapCounter + 1);
	const uint16_t b = c.tapCounter;
	const uint16_t t1 = static_cast<uint16_t> (b + spacing);
	const uint16_t t2 = static_cast<uint16_t> (t1 + spacing);
	const uint16_t t3 = static_cast<uint16_t> (t2 + spacing);
	c.readIndex = t3;
	c.writeIndex = static_cast<uint16_t> (t3 + spacing);

	const float* line1 = c.line1;
	const float* line2 = c.line2;
	AmbientTaps taps;
	taps.left = 0.5f * line2[t3] - 0.25f * line1[t2] - 0.125f * line2[t1] + 0.0625f * line1[b];
	taps.right = (0.125f * line1[t1] - (0.25f * line2[t2] + 0.5f * line1[t3])) + 0.0625f * line2[b];
	return taps;
}

} // namespace Vst
} // namespace Steinberg
