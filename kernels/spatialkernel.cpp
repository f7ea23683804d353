// The spatial kernels: block set-up, the eleven modes, the output stage and the
// meters, as one code path over 32-bit and 64-bit samples.

#include "kernels/spatialkernel.h"

#include "kernels/spatialdelay.h"
#include "kernels/spatialfilterpair.h"
#include "kernels/spatialfilters.h"
#include "kernels/spatialmeters.h"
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
constexpr int kNoMode = -1;

//------------------------------------------------------------------------
// Where the two sample sizes differ: the 64-bit kernel forms the mid signal in
// double precision before going to single.
inline float midSignal (float l, float r)
{
	return (l + r) * 0.5f;
}
inline float midSignal (double l, double r)
{
	return static_cast<float> ((l + r) * 0.5);
}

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
	b.lfoIncrement = oscillatorIncrement (p.color, p.rateScale);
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
// then one loop runs the mode's filters sample by sample, with as little else
// as the mode allows, and passes over the stretch do the rest (see runStretch).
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

constexpr bool readsTaps (int mode)
{
	return mode == 0 || mode == 5 || mode == 6 || mode == 8 || mode == 9;
}
constexpr bool writesSingleTap (int mode)
{
	return mode == 1 || mode == 7 || mode == 10;
}
constexpr bool usesAmbientTaps (int mode)
{
	return mode == 6 || mode == 9;
}
// The modes whose results after the taps take the low band.
constexpr bool mixesLowAfterTaps (int mode)
{
	return mode == 5 || mode == 8;
}

// What mode Mode feeds its delay lines with: u1, and for the ambient taps u2
// into the second line.
template <int Mode>
inline void delayInputs (const FilteredSample& f, float L, float R, float m, float& u1, float& u2)
{
	u1 = Mode <= 6 ? m - f.low : L - f.low;
	if constexpr (Mode == 6)
		u2 = u1;
	else if constexpr (Mode == 9)
		u2 = R - f.lowRight;
}

// One sample of mode Mode after its filters and delay lines: the filters'
// outputs f, the oscillator's gain g, L, R, the mid signal m and the taps
// (the single tap in tap1) in, the results A and B out.
template <int Mode>
inline void mixStep (const BlockSetup& b, const FilteredSample& f, float g, float L, float R,
                     float m, float tap1, float tap2, float& A, float& B)
{
	const float M = b.amount;
	if constexpr (Mode <= 6)
	{
		const float y = f.low;
		const float h = m - y;
		if constexpr (Mode == 0)
		{
			A = m + b.widenAmount * tap1;
			B = m - b.widenAmount * tap1;
		}
		else if constexpr (Mode == 1)
		{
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
			A = (y + tap1) * M + b.dry * m;
			B = m;
		}
		else // Mode 6
		{
			A = m + b.widenAmount * tap1;
			B = m + b.widenAmount * tap2;
		}
	}
	else
	{
		const float yL = f.low;
		const float hL = L - yL;
		if constexpr (Mode == 7)
		{
			const float hR = R - f.lowRight;
			A = L + b.sideGain * hR;
			B = R + b.sideGain * hL;
		}
		else if constexpr (Mode == 8)
		{
			A = (yL + tap1) * M + b.dry * L;
			B = R;
		}
		else if constexpr (Mode == 9)
		{
			A = L + b.widenAmount * tap1;
			B = R + b.widenAmount * tap2;
		}
		else // Mode 10
		{
			A = (f.allpass + yL) * M + b.dry * L;
			B = R;
		}
	}
}

// What a stretch's passes hand on to each other, per sample.
struct StretchValues
{
	float low[kStretch]; // where the results after the taps need it
	float delayIn1[kStretch];
	float delayIn2[kStretch];
	float tap1[kStretch];
	float tap2[kStretch];
	float A[kStretch];
	float B[kStretch];
};

// The delay-line steps of a stretch of mode Mode, in passes of their own.
template <int Mode>
inline void delayStretch (Working& w, const BlockSetup& b, StretchValues& v, int32_t n)
{
	const DelayCursor c = w.cursor ();
	if constexpr (usesAmbientTaps (Mode))
		ambientStretch (c, v.delayIn1, v.delayIn2, v.tap1, v.tap2, b.ambientSpacing, n);
	else if constexpr (Mode == 0)
		singleTapStretch (c, v.delayIn1, v.tap1, b.spreadLength, n);
	else if constexpr (Mode == 5 || Mode == 8)
		singleTapStretch (c, v.delayIn1, v.tap1, b.delayLength, n);
	else if constexpr (writesSingleTap (Mode))
		singleTapStretch (c, v.delayIn1, nullptr, b.phaseLength, n);
}

// The output stage: A and B, or both their mean under Check Mono, as samples.
template <typename Sample>
void outputStretch (bool checkMono, const float* A, const float* B, Sample* outL, Sample* outR,
                    int32_t n)
{
	if (checkMono)
	{
		for (int32_t i = 0; i < n; ++i)
		{
			const float mono = A[i] * 0.5f + B[i] * 0.5f;
			outL[i] = static_cast<Sample> (mono);
			outR[i] = static_cast<Sample> (mono);
		}
		return;
	}
	for (int32_t i = 0; i < n; ++i)
	{
		outL[i] = static_cast<Sample> (A[i]);
		outR[i] = static_cast<Sample> (B[i]);
	}
}

// One stretch of n samples of mode Mode (kNoMode: A and B are 0). The filters
// run sample by sample, and so do the results where they need no taps; what
// does not feed back runs in passes over the stretch, several samples to an
// instruction where it can: the delay lines, then (where the taps are read)
// the results, then the meters, which read the inputs, and last the outputs,
// which may overwrite them.
template <int Mode, typename Sample>
void runStretch (Working& w, SampleOffset& offset, const BlockSetup& b, const float gain[kStretch],
                 const Sample* inL, const Sample* inR, Sample* outL, Sample* outR, int32_t n,
                 MeterAccumulator<Sample>& meters)
{
	StretchValues v;
	FilterRun<Mode> filters (w, offset);
	for (int32_t i = 0; i < n; ++i)
	{
		const Sample l = inL[i];
		const Sample r = inR[i];
		const FilteredSample f = filters.step (l, r);
		const float L = static_cast<float> (l);
		const float R = static_cast<float> (r);
		const float m = midSignal (l, r);
		if constexpr (readsTaps (Mode) || writesSingleTap (Mode))
			delayInputs<Mode> (f, L, R, m, v.delayIn1[i], v.delayIn2[i]);
		if constexpr (mixesLowAfterTaps (Mode))
			v.low[i] = f.low;
		if constexpr (Mode != kNoMode && !readsTaps (Mode))
			mixStep<Mode> (b, f, usesOscillator (Mode) ? gain[i] : 0.f, L, R, m, 0.f, 0.f, v.A[i],
			               v.B[i]);
		else if constexpr (Mode == kNoMode)
			v.A[i] = v.B[i] = 0.f;
	}
	filters.storeTo (w, offset);

	delayStretch<Mode> (w, b, v, n);
	if constexpr (readsTaps (Mode))
		for (int32_t i = 0; i < n; ++i)
			mixStep<Mode> (b, FilteredSample{mixesLowAfterTaps (Mode) ? v.low[i] : 0.f, 0.f, 0.f},
			               0.f, static_cast<float> (inL[i]), static_cast<float> (inR[i]),
			               midSignal (inL[i], inR[i]), v.tap1[i], v.tap2[i], v.A[i], v.B[i]);

	meters.addStretch (inL, inR, v.A, v.B, n);
	outputStretch (b.checkMono, v.A, v.B, outL, outR, n);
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
	for (int32_t start = 0; start < numSamples; start += kStretch)
	{
		const int32_t n = numSamples - start < kStretch ? numSamples - start : kStretch;
		if constexpr (usesOscillator (Mode))
			oscillatorStretch (w.lfoPhase, b, n, gain);
		runStretch<Mode> (w, offset, b, gain, inL + start, inR + start, outL + start, outR + start,
		                  n, peaks);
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
	state.outputsFinite = meters.outputsFinite ();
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
