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

// The two sums from the taps at base, base + spacing, + 2 spacing and + 3
// spacing (0 to 3) of line 1 (a) and line 2 (b).
inline float ambientLeft (float a0, float b1, float a2, float b3)
{
	return 0.5f * b3 - 0.25f * a2 - 0.125f * b1 + 0.0625f * a0;
}
inline float ambientRight (float b0, float a1, float b2, float a3)
{
	return (0.125f * a1 - (0.25f * b2 + 0.5f * a3)) + 0.0625f * b0;
}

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
	return {ambientLeft (line1[b], line2[t1], line1[t2], line2[t3]),
	        ambientRight (line2[b], line1[t1], line2[t2], line1[t3])};
}

//------------------------------------------------------------------------
// Steps over a stretch of samples. After a stretch's first step, every step
// writes one slot past the previous write and reads one slot past the previous
// read, so the remaining m steps write one run of m slots and read runs of m
// slots. Copying the written run first and then reading the runs gives what
// the steps one by one give, unless a run wraps past the line's end, or a step
// would read a slot that a later step of the run writes (it must see the old
// value there). Such stretches take the steps one by one.

// Whether m slots from `start` on lie before the end of the line.
inline bool runFits (uint16_t start, int32_t m)
{
	return start + m <= kDelayLineLength;
}

// Whether reading a run after the whole written run keeps every read: the read
// of step i meets the write of step i + lead (modulo the line length), which it
// sees in the steps one by one only when lead <= 0.
inline bool writesFirstKeepsReads (uint16_t readStart, uint16_t writeStart, int32_t m)
{
	const uint16_t lead = static_cast<uint16_t> (readStart - writeStart);
	return lead == 0 || lead >= m;
}

inline void copyRun (float* to, const float* from, int32_t m)
{
	for (int32_t i = 0; i < m; ++i)
		to[i] = from[i];
}

// Whether the m single-tap steps after a stretch's first step can run as
// copies of runs (their taps read unless readsTaps is false).
inline bool singleTapRunsApply (const DelayCursor& c, int32_t m, bool readsTaps)
{
	const uint16_t readStart = static_cast<uint16_t> (c.readIndex + 1);
	return runFits (c.writeIndex, m) &&
	       (!readsTaps ||
	        (runFits (readStart, m) && writesFirstKeepsReads (readStart, c.writeIndex, m)));
}

// singleTapStep for u[0] to u[n - 1] (n at least 1), with the taps into tap[i]
// unless tap is null.
inline void singleTapStretch (const DelayCursor& c, const float* u, float* tap, uint16_t length,
                              int32_t n)
{
	const float first = singleTapStep (c, u[0], length);
	if (tap)
		tap[0] = first;
	const int32_t m = n - 1;
	if (!singleTapRunsApply (c, m, tap != nullptr))
	{
		for (int32_t i = 1; i < n; ++i)
		{
			const float d = singleTapStep (c, u[i], length);
			if (tap)
				tap[i] = d;
		}
		return;
	}
	copyRun (c.line1 + c.writeIndex, u + 1, m);
	if (tap)
		copyRun (tap + 1, c.line1 + static_cast<uint16_t> (c.readIndex + 1), m);
	c.readIndex = static_cast<uint16_t> (c.readIndex + m);
	c.writeIndex = static_cast<uint16_t> (c.readIndex + length);
}

// The first of the four ambient taps of the next step: tap k reads `k spacing` slots on.
inline uint16_t nextAmbientTap (const DelayCursor& c, int k, uint16_t spacing)
{
	return static_cast<uint16_t> (c.tapCounter + 1 + k * spacing);
}

// Whether the m ambient steps after a stretch's first step can run as copies of runs.
inline bool ambientRunsApply (const DelayCursor& c, uint16_t spacing, int32_t m)
{
	bool runs = runFits (c.writeIndex, m);
	for (int k = 0; k < 4; ++k)
	{
		const uint16_t tap = nextAmbientTap (c, k, spacing);
		runs = runs && runFits (tap, m) && writesFirstKeepsReads (tap, c.writeIndex, m);
	}
	return runs;
}

// ambientStep for u1[0], u2[0] to u1[n - 1], u2[n - 1] (n at least 1), with
// the sums into left[i] and right[i].
inline void ambientStretch (const DelayCursor& c, const float* u1, const float* u2, float* left,
                            float* right, uint16_t spacing, int32_t n)
{
	const AmbientTaps first = ambientStep (c, u1[0], u2[0], spacing);
	left[0] = first.left;
	right[0] = first.right;
	const int32_t m = n - 1;
	if (!ambientRunsApply (c, spacing, m))
	{
		for (int32_t i = 1; i < n; ++i)
		{
			const AmbientTaps t = ambientStep (c, u1[i], u2[i], spacing);
			left[i] = t.left;
			right[i] = t.right;
		}
		return;
	}
	const uint16_t writeStart = c.writeIndex;
	uint16_t tap[4];
	for (int k = 0; k < 4; ++k)
		tap[k] = nextAmbientTap (c, k, spacing);
	copyRun (c.line1 + writeStart, u1 + 1, m);
	copyRun (c.line2 + writeStart, u2 + 1, m);
	const float* a0 = c.line1 + tap[0];
	const float* a1 = c.line1 + tap[1];
	const float* a2 = c.line1 + tap[2];
	const float* a3 = c.line1 + tap[3];
	const float* b0 = c.line2 + tap[0];
	const float* b1 = c.line2 + tap[1];
	const float* b2 = c.line2 + tap[2];
	const float* b3 = c.line2 + tap[3];
	for (int32_t i = 0; i < m; ++i)
	{
		left[i + 1] = ambientLeft (a0[i], b1[i], a2[i], b3[i]);
		right[i + 1] = ambientRight (b0[i], a1[i], b2[i], a3[i]);
	}
	c.tapCounter = static_cast<uint16_t> (c.tapCounter + m);
	c.readIndex = static_cast<uint16_t> (c.tapCounter + 3 * spacing);
	c.writeIndex = static_cast<uint16_t> (c.readIndex + spacing);
}

} // namespace Vst
} // namespace Steinberg
