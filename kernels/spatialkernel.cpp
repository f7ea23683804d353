// The spatial kernels: block set-up, the eleven modes, the output stage and the
// meters, as one code path over 32-bit and 64-bit samples.

#include "kernels/spatialkernel.h"

#include "kernels/spatialdelay.h"
#include "kernels/spatialfilterpair.h"
#include "kernels/spatialfilters.h"
#include "kernels/spatialoscillator.h"

#include <cmath>
#include <type_traits>

namespace Steinberg
{
namespace Vst
{
namespace
{

// Effect amount at Focus 1 with Dynamic on is c - 1 (c = e^-0.000007987054).
constexpr float kDynamicDecay = 0.99999201f;
// Peaks at or below this count as silence (-80 dB).
constexpr float kLevelFloor = 0.0001f;
constexpr int kNoMode = -1;

//------------------------------------------------------------------------
// Where the two sample sizes differ: the 64-bit kernel forms the mid signal and
// the input sum and difference in double precision before going to single.
inline float midSignal (float l, float r)
{
	return (l + r) * 0.5f;
}
inline float midSignal (double l, double r)
{
	return static_cast<float> ((l + r) * 0.5);
}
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

//------------------------------------------------------------------------
// Block peaks of the input and output sum and difference, and whether the
// latest difference was negative. Peak is float for the 32-bit kernel and
// double for the 64-bit kernel.
template <typename Peak>
struct MeterAccumulator
{
	Peak inSumPeak{0};
	Peak inDiffPeak{0};
	Peak outSumPeak{0};
	Peak outDiffPeak{0};
	bool inDiffNegative{false};
	bool outDiffNegative{false};

	void add (float sIn, float dIn, float a, float b)
	{
		inDiffNegative = !(dIn >= 0.f);
		if (std::fabs (dIn) > inDiffPeak)
			inDiffPeak = std::fabs (dIn);
		const float dOut = a - b;
		const float sOut = a + b;
		outDiffNegative = !(dOut >= 0.f);
		if (std::fabs (dOut) > outDiffPeak)
			outDiffPeak = std::fabs (dOut);
		if (std::fabs (sIn) > inSumPeak)
			inSumPeak = std::fabs (sIn);
		if (std::fabs (sOut) > outSumPeak)
			outSumPeak = std::fabs (sOut);
	}

	static float level (Peak peak)
	{
		return peak > kLevelFloor ? std::log10 (static_cast<float> (peak)) * 0.25f + 1.f : 0.f;
	}

	void finish (float meterValues[4]) const
	{
		meterValues[0] = level (inSumPeak);

		const Peak s = (inDiffNegative ? Peak (-1) : Peak (1)) * inDiffPeak;
		const float magnitude = static_cast<float> (std::fabs (s));
		const float dB = magnitude > kLevelFloor ? 20.f * std::log10 (magnitude) : -80.f;
		meterValues[1] = s >= 0 ? 0.5f + (dB + 80.f) * 0.00625f : 0.5f - (dB + 80.f) * 0.00625f;

		meterValues[2] = level (outSumPeak);

		const Peak t = (outDiffNegative ? Peak (-2) : Peak (2)) * outDiffPeak;
		meterValues[3] = std::fabs (t) > kLevelFloor ? outputBalance (t) : 0.5f;
	}
};

//------------------------------------------------------------------------
// What the parameters give for a whole block; the parameters do not change
// within a block, so neither do these.
struct BlockSetup
{
	int mode;                // 0 to 10, or kNoMode
	float amount;            // M
	float dry;               // 1 - M
	float widenAmount;       // M * fWiden
	float sideGain;          // 1 - 2 * M * fWiden, mode 7
	float lfoIncrement;      // modes 3 and 4
	float lfoDepth;          // M * fWiden * 0.3, modes 3 and 4
	uint16_t spreadLength;   // fColor * 1500 + 50, mode 0
	uint16_t phaseLength;    // fColor * 2900 + 200, modes 1, 7, 10
	uint16_t delayLength;    // fWiden * 2900 + 1, modes 5, 8
	uint16_t ambientSpacing; // fColor * 800 + 400, modes 6, 9
	bool checkMono;
};

// Mode index: the integer part of fMode * 10, or kNoMode outside 0 to 10 and for NaN.
inline int modeIndex (float mode)
{
	const float scaled = mode * 10.f;
	if (!(scaled > -1.f && scaled < 11.f))
		return kNoMode;
	return static_cast<int> (scaled);
}

BlockSetup makeBlockSetup (const SpatialParams& p)
{
	BlockSetup b;
	b.mode = modeIndex (p.mode);
	b.amount = p.dynamic > 0.5f ? (kDynamicDecay - 1.f) * p.focus + (1.f - p.focus) : 1.f;
	b.dry = 1.f - b.amount;
	b.widenAmount = b.amount * p.widen;
	b.sideGain = 1.f - 2.f * b.amount * p.widen;
	b.lfoIncrement = static_cast<float> (
	    (static_cast<double> (p.color) * 0.0012566370f + 0.00005f) * p.rateScale);
	b.lfoDepth = b.amount * p.widen * 0.3f;
	b.spreadLength = delayLength ((p.color * 1500.f + 50.f) * p.lengthScale);
	b.phaseLength = delayLength ((p.color * 2900.f + 200.f) * p.lengthScale);
	b.delayLength = delayLength ((p.widen * 2900.f + 1.f) * p.lengthScale);
	b.ambientSpacing = delayLength ((p.color * 800.f + 400.f) * p.lengthScale);
	b.checkMono = p.checkMono >= 0.5f;
	return b;
}

// The oscillator's gain g from the sine of its phase, swinging around 1 by depth.
inline float oscillatorGain (float sine, float depth)
{
	return 1.f - sine * depth;
}

//------------------------------------------------------------------------
// The state a block works on, copied out of SpatialState for the length of the
// sample loop so that it can stay in registers; the delay lines stay in place.
struct Working
{
	SectionCoeffs lpCoeffs;
	SectionState lpStateA;
	SectionState lpStateB;
	AllpassState apState;
	float apCoeff;
	float lfoPhase;
	uint16_t writeIndex;
	uint16_t readIndex;
	uint16_t tapCounter;
	float* delayLine1;
	float* delayLine2;

	explicit Working (SpatialState& s)
	: lpCoeffs (s.lpCoeffs)
	, lpStateA (s.lpStateA)
	, lpStateB (s.lpStateB)
	, apState (s.apState)
	, apCoeff (s.apCoeff)
	, lfoPhase (s.lfoPhase)
	, writeIndex (s.writeIndex)
	, readIndex (s.readIndex)
	, tapCounter (s.tapCounter)
	, delayLine1 (s.delayLine1)
	, delayLine2 (s.delayLine2)
	{
	}

	void storeTo (SpatialState& s) const
	{
		s.lpStateA = lpStateA;
		s.lpStateB = lpStateB;
		s.apState = apState;
		s.lfoPhase = lfoPhase;
		s.writeIndex = writeIndex;
		s.readIndex = readIndex;
		s.tapCounter = tapCounter;
	}

	DelayCursor cursor () { return {delayLine1, delayLine2, writeIndex, readIndex, tapCounter}; }
};

//------------------------------------------------------------------------
// A block runs in stretches of up to kStretch samples. The oscillator's gains
// for a stretch come first, in a pass of their own (see oscillatorStretch);
// then one loop runs the mode's filters and the rest of the mode sample by
// sample, so that the independent work of the rest fills the time the filters'
// feedback loops leave the processor idle.
constexpr int32_t kStretch = 64;

constexpr bool filtersMid (int mode)
{
	return mode >= 0 && mode <= 6;
}
constexpr bool filtersRight (int mode)
{
	return mode == 7 || mode == 9;
}
constexpr bool usesAllpass (int mode)
{
	return mode == 1 || mode == 10;
}

// What the filters give for one sample: the low band of the mid signal (modes
// 0 to 6) or of L (modes 7 to 10), that of R and the allpass output.
struct FilteredSample
{
	float low{0.f};
	float lowRight{0.f};
	float allpass{0.f};
};

constexpr bool usesOscillator (int mode)
{
	return mode == 3 || mode == 4;
}

// The oscillator's gains for n samples, in passes of their own, so that the
// sine does not spill the sample loop's running values: the phases and their
// sines, then the gains.
inline void oscillatorStretch (float& phase, const BlockSetup& b, int32_t n, float gain[kStretch])
{
	phase = oscillatorSines (phase, b.lfoIncrement, n, gain);
	for (int32_t i = 0; i < n; ++i)
		gain[i] = oscillatorGain (gain[i], b.lfoDepth);
}

// The filters of mode Mode, one sample at a time, on local copies of their
// state, which the output and delay-line stores cannot alias and which can stay
// in registers; the offset flips every sample, also when no mode runs.
template <int Mode>
struct FilterRun
{
	SectionCoeffs c;
	SectionState a;
	SectionPair pair;
	AllpassState ap;
	float apCoeff;
	SampleOffset o;

	FilterRun (const Working& w, const SampleOffset& offset)
	: c (w.lpCoeffs)
	, a (w.lpStateA)
	, pair (pairOf (w.lpStateA, w.lpStateB))
	, ap (w.apState)
	, apCoeff (w.apCoeff)
	, o (offset)
	{
	}

	template <typename Sample>
	FilteredSample step (Sample l, Sample r)
	{
		FilteredSample out;
		o.value = -o.value;
		if constexpr (filtersRight (Mode))
		{
			// L and R through their own sections, side by side.
			const FloatLanes x = {static_cast<float> (l), static_cast<float> (r), 0.f, 0.f};
			const FloatLanes y = crossoverStepPair (c, pair, x, o);
			out.low = y[0];
			out.lowRight = y[1];
		}
		else if constexpr (Mode != kNoMode)
		{
			const float x = filtersMid (Mode) ? midSignal (l, r) : static_cast<float> (l);
			const CrossoverBands bands = crossoverStep (c, a, x, o);
			out.low = bands.low;
			if constexpr (usesAllpass (Mode))
				out.allpass = allpassStep (apCoeff, ap, bands.high, o);
		}
		return out;
	}

	void storeTo (Working& w, SampleOffset& offset) const
	{
		if constexpr (filtersRight (Mode))
		{
			w.lpStateA = sectionOf (pair, 0);
			w.lpStateB = sectionOf (pair, 1);
		}
		else
			w.lpStateA = a;
		w.apState = ap;
		offset = o;
	}
};

// One sample of mode Mode after its filters: the filters' outputs f, the
// oscillator's gain g, L, R and the mid signal m in, the results A and B out.
template <int Mode>
inline void mixStep (Working& s, const BlockSetup& b, const FilteredSample& f, float g, float L,
                     float R, float m, float& A, float& B)
{
	const float M = b.amount;
	if constexpr (Mode <= 6)
	{
		const float y = f.low;
		const float h = m - y;
		if constexpr (Mode == 0)
		{
			const float d = singleTapStep (s.cursor (), h, b.spreadLength);
			A = m + b.widenAmount * d;
			B = m - b.widenAmount * d;
		}
		else if constexpr (Mode == 1)
		{
			singleTapStep (s.cursor (), h, b.phaseLength);
			A = (f.allpass + y) * M + b.dry * m;
			B = m;
		}
		else if constexpr (Mode == 2)
		{
			const float k = b.widenAmount;
			A = k * y + (1.f - k) * m;
			B = k * h + (1.f - k) * m;
		}
		else if constexpr (Mode == 3)
		{
			A = (g * h + y) * M + b.dry * m;
			B = ((1.f - g * 0.5f) * 2.f * h + y) * M + b.dry * m;
		}
		else if constexpr (Mode == 4)
		{
			A = (g * y + h) * M + b.dry * m;
			B = ((1.f - g * 0.5f) * 2.f * y + h) * M + b.dry * m;
		}
		else if constexpr (Mode == 5)
		{
			const float d = singleTapStep (s.cursor (), h, b.delayLength);
			A = (y + d) * M + b.dry * m;
			B = m;
		}
		else // Mode 6
		{
			const AmbientTaps taps = ambientStep (s.cursor (), h, h, b.ambientSpacing);
			A = m + b.widenAmount * taps.left;
			B = m + b.widenAmount * taps.right;
		}
	}
	else
	{
		const float yL = f.low;
		const float hL = L - yL;
		if constexpr (Mode == 7)
		{
			const float hR = R - f.lowRight;
			singleTapStep (s.cursor (), hL, b.phaseLength);
			A = L + b.sideGain * hR;
			B = R + b.sideGain * hL;
		}
		else if constexpr (Mode == 8)
		{
			const float d = singleTapStep (s.cursor (), hL, b.delayLength);
			A = (yL + d) * M + b.dry * L;
			B = R;
		}
		else if constexpr (Mode == 9)
		{
			const float hR = R - f.lowRight;
			const AmbientTaps taps = ambientStep (s.cursor (), hL, hR, b.ambientSpacing);
			A = L + b.widenAmount * taps.left;
			B = R + b.widenAmount * taps.right;
		}
		else // Mode 10
		{
			singleTapStep (s.cursor (), hL, b.phaseLength);
			A = (f.allpass + yL) * M + b.dry * L;
			B = R;
		}
	}
}

// One stretch of n samples of mode Mode (kNoMode: A and B stay as they are):
// the filters, the delay steps, the results, the outputs and the meters, on
// local copies, which the delay-line and output stores cannot alias.
template <int Mode, typename Sample>
void runStretch (Working& w, SampleOffset& offset, const BlockSetup& b, const float gain[kStretch],
                 const Sample* inL, const Sample* inR, Sample* outL, Sample* outR, int32_t n,
                 MeterAccumulator<Sample>& meters, float& lastA, float& lastB)
{
	FilterRun<Mode> filters (w, offset);
	Working s = w;
	MeterAccumulator<Sample> peaks = meters;
	float A = lastA;
	float B = lastB;
	for (int32_t i = 0; i < n; ++i)
	{
		const Sample l = inL[i];
		const Sample r = inR[i];
		const FilteredSample f = filters.step (l, r);
		if constexpr (Mode != kNoMode)
			mixStep<Mode> (s, b, f, usesOscillator (Mode) ? gain[i] : 0.f, static_cast<float> (l),
			               static_cast<float> (r), midSignal (l, r), A, B);

		float left = A;
		float right = B;
		if (b.checkMono)
			left = right = A * 0.5f + B * 0.5f;
		outL[i] = static_cast<Sample> (left);
		outR[i] = static_cast<Sample> (right);

		peaks.add (inputSum (l, r), inputDifference (l, r), A, B);
	}
	w = s;
	filters.storeTo (w, offset);
	meters = peaks;
	lastA = A;
	lastB = B;
}

// The sample loop of one block in mode Mode (kNoMode: A and B stay 0).
template <int Mode, typename Sample>
void runSamples (SpatialState& s, double& antiDenormal, const BlockSetup& b,
                 MeterAccumulator<Sample>& meters, Sample** inputs, Sample** outputs,
                 int32_t numChannels, int32_t numSamples)
{
	const Sample* inL = inputs[0];
	const Sample* inR = numChannels < 2 ? inputs[0] : inputs[1];
	Sample* outL = outputs[0];
	Sample* outR = numChannels < 2 ? outputs[0] : outputs[1];

	Working w (s);
	MeterAccumulator<Sample> peaks = meters; // a local copy: the output stores cannot touch it
	SampleOffset offset = sampleOffset (antiDenormal);
	float gain[kStretch];
	float A = 0.f;
	float B = 0.f;
	for (int32_t start = 0; start < numSamples; start += kStretch)
	{
		const int32_t n = numSamples - start < kStretch ? numSamples - start : kStretch;
		if constexpr (usesOscillator (Mode))
			oscillatorStretch (w.lfoPhase, b, n, gain);
		runStretch<Mode> (w, offset, b, gain, inL + start, inR + start, outL + start, outR + start,
		                  n, peaks, A, B);
	}
	w.storeTo (s);
	meters = peaks;
	antiDenormal = offset.value;
}

template <typename Sample>
void processBlock (SpatialState& state, double& antiDenormal, const SpatialParams& params,
                   float meterValues[4], Sample** inputs, Sample** outputs, int32_t numChannels,
                   int32_t numSamples)
{
	state.lpCoeffs = crossoverCoeffs (params.freq, params.rateScale);
	state.apCoeff = allpassCoeff (params.widen, params.rateScale);

	MeterAccumulator<Sample> meters;
	if (numSamples > 0)
	{
		const BlockSetup b = makeBlockSetup (params);
		auto run = [&] (auto mode)
		{
			runSamples<decltype (mode)::value> (state, antiDenormal, b, meters, inputs, outputs,
			                                    numChannels, numSamples);
		};
		switch (b.mode)
		{
			case 0:
				run (std::integral_constant<int, 0>{});
				break;
			case 1:
				run (std::integral_constant<int, 1>{});
				break;
			case 2:
				run (std::integral_constant<int, 2>{});
				break;
			case 3:
				run (std::integral_constant<int, 3>{});
				break;
			case 4:
				run (std::integral_constant<int, 4>{});
				break;
			case 5:
				run (std::integral_constant<int, 5>{});
				break;
			case 6:
				run (std::integral_constant<int, 6>{});
				break;
			case 7:
				run (std::integral_constant<int, 7>{});
				break;
			case 8:
				run (std::integral_constant<int, 8>{});
				break;
			case 9:
				run (std::integral_constant<int, 9>{});
				break;
			case 10:
				run (std::integral_constant<int, 10>{});
				break;
			default:
				run (std::integral_constant<int, kNoMode>{});
				break;
		}
	}
	meters.finish (meterValues);
}

} // namespace

//------------------------------------------------------------------------
void processSpatialBlock (SpatialState& state, double& antiDenormal, const SpatialParams& params,
                          float meterValues[4], float** inputs, float** outputs,
                          int32_t numChannels, int32_t numSamples)
{
	processBlock (state, antiDenormal, params, meterValues, inputs, outputs, numChannels,
	              numSamples);
}

void processSpatialBlock (SpatialState& state, double& antiDenormal, const SpatialParams& params,
                          float meterValues[4], double** inputs, double** outputs,
                          int32_t numChannels, int32_t numSamples)
{
	processBlock (state, antiDenormal, params, meterValues, inputs, outputs, numChannels,
	              numSamples);
}

} // namespace Vst
} // namespace Steinberg
