// The spatial kernels' meters: block peaks of the input and output sum and
// difference, the sign of the latest differences, and the four meter values;
// the output stage runs in the same pass over a stretch.
#pragma once

#include "kernels/spatiallanes.h"

#include <cmath>
#include <cstdint>

namespace Steinberg
{
namespace Vst
{

// Peaks at or below this count as silence (-80 dB).
static constexpr float kLevelFloor = 0.0001f;

// The input sum and difference; the 64-bit kernel forms them in double
// precision before going to single.
inline float inputSum (float l, float r)
{
	return l + r;
}
inline float inputSum (double l, double r)
{
	return static_cast<float> (l + r);
}
inline float inputDifference (float l, float r)
{
	return l - r;
}
inline float inputDifference (double l, double r)
{
	return static_cast<float> (l - r);
}

template <typename Peak>
inline void notePeak (Peak& peak, float x)
{
	if (std::fabs (x) > peak)
		peak = std::fabs (x);
}

// Output side balance from t = 2 * signed output difference peak, |t| above the floor.
inline float outputBalance (float t)
{
	const float side = 0.125f * std::log10 (std::fabs (t)) + 0.5f;
	return t >= 0.f ? 0.5f + side : 0.5f - side;
}
// The 64-bit kernel takes the route of the input balance, through decibels.
inline float outputBalance (double t)
{
	const float side = (20.f * std::log10 (static_cast<float> (std::fabs (t))) + 80.f) * 0.00625f;
	return t >= 0. ? 0.5f + side : 0.5f - side;
}

// Block peaks of the input and output sum and difference, and whether the
// latest difference was negative. Peak is float for the 32-bit kernel and
// double for the 64-bit kernel; either holds the largest |x| of the floats met.
// A peak is the largest |x| met in whatever order the values are met, so four
// lanes take four samples at a time and finish folds them into the peaks.
template <typename Peak>
struct MeterAccumulator
{
	Peak inSumPeak{0};
	Peak inDiffPeak{0};
	Peak outSumPeak{0};
	Peak outDiffPeak{0};
	bool inDiffNegative{false};
	bool outDiffNegative{false};
	bool outNaN{false};     // an output sum or difference was NaN
	FloatLanes lanes[4]{};  // in the order of the peaks above
	IntLanes outNaNLanes{}; // outNaN for the samples the lanes take

	// Inputs l and r and results A and B of n samples (n at least 1); the signs
	// come from the last sample. In the same pass, the output stage: A and B, or
	// both their mean under Check Mono, to outL and outR, after the inputs of
	// the same samples are read (the buffers may be the same).
	template <typename Sample>
	void addStretch (const Sample* l, const Sample* r, const float* A, const float* B, int32_t n,
	                 bool checkMono, Sample* outL, Sample* outR)
	{
		const bool inNegative = !(inputDifference (l[n - 1], r[n - 1]) >= 0.f);
		int32_t i = 0;
		for (; i + 4 <= n; i += 4)
		{
			FloatLanes sum, difference;
			sumsAndDifferences (l + i, r + i, sum, difference);
			lanes[0] = peakLanes (lanes[0], sum);
			lanes[1] = peakLanes (lanes[1], difference);
			const FloatLanes a = loadLanes (A + i);
			const FloatLanes b = loadLanes (B + i);
			sum = a + b;
			difference = a - b;
			lanes[2] = peakLanes (lanes[2], sum);
			lanes[3] = peakLanes (lanes[3], difference);
			outNaNLanes |= unorderedLanes (sum, difference);
			if (checkMono)
			{
				const FloatLanes mono = a * 0.5f + b * 0.5f;
				storeLanes (outL + i, mono);
				storeLanes (outR + i, mono);
			}
			else
			{
				storeLanes (outL + i, a);
				storeLanes (outR + i, b);
			}
		}
		for (; i < n; ++i)
		{
			notePeak (inSumPeak, inputSum (l[i], r[i]));
			notePeak (inDiffPeak, inputDifference (l[i], r[i]));
			const float sum = A[i] + B[i];
			const float difference = A[i] - B[i];
			notePeak (outSumPeak, sum);
			notePeak (outDiffPeak, difference);
			outNaN |= std::isnan (sum) || std::isnan (difference);
			const float mono = A[i] * 0.5f + B[i] * 0.5f;
			outL[i] = static_cast<Sample> (checkMono ? mono : A[i]);
			outR[i] = static_cast<Sample> (checkMono ? mono : B[i]);
		}
		inDiffNegative = inNegative;
		outDiffNegative = !(A[n - 1] - B[n - 1] >= 0.f);
	}

	static float level (Peak peak)
	{
		return peak > kLevelFloor ? std::log10 (static_cast<float> (peak)) * 0.25f + 1.f : 0.f;
	}

	// The peaks with the lanes folded in.
	MeterAccumulator folded () const
	{
		MeterAccumulator f = *this;
		for (int lane = 0; lane < 4; ++lane)
		{
			notePeak (f.inSumPeak, lanes[0][lane]);
			notePeak (f.inDiffPeak, lanes[1][lane]);
			notePeak (f.outSumPeak, lanes[2][lane]);
			notePeak (f.outDiffPeak, lanes[3][lane]);
		}
		return f;
	}

	// Whether every output sample was finite. A NaN output makes its sum and
	// difference NaN, which the peaks pass over; an infinite one makes one of
	// them NaN or infinite, which the peaks keep. (A sum that overflows counts
	// too, as it did already through the output level.)
	bool outputsFinite () const
	{
		const MeterAccumulator f = folded ();
		const bool lanesNaN = laneMask (outNaNLanes) != 0;
		return !outNaN && !lanesNaN && std::isfinite (f.outSumPeak) &&
		       std::isfinite (f.outDiffPeak);
	}

	void finish (float meterValues[4]) const
	{
		const MeterAccumulator f = folded ();
		meterValues[0] = level (f.inSumPeak);

		const Peak s = (inDiffNegative ? Peak (-1) : Peak (1)) * f.inDiffPeak;
		const float side = static_cast<float> (std::fabs (s));
		const float dB = side > kLevelFloor ? 20.f * std::log10 (side) : -80.f;
		meterValues[1] = s >= 0 ? 0.5f + (dB + 80.f) * 0.00625f : 0.5f - (dB + 80.f) * 0.00625f;

		meterValues[2] = level (f.outSumPeak);

		const Peak t = (outDiffNegative ? Peak (-2) : Peak (2)) * f.outDiffPeak;
		meterValues[3] = std::fabs (t) > kLevelFloor ? outputBalance (t) : 0.5f;
	}
};

} // namespace Vst
} // namespace Steinberg
