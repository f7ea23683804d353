// The spatial kernels: block set-up, the eleven modes, the output stage and the
// meters, as one code path over 32-bit and 64-bit samples.

#include "kernels/spatialkernel.h"

#include "kernels/spatialdelay.h"
#include "kernels/spatialfilterpair.h"
#include "kernels/spatialfilters.h"
#include "kernels/spatialmeters.h"
#include "kernels/spatialmodes.h"
#include "kernels/spatialoscillator.h"

#include <cmath>
#include <tuple>
#include <utility>

namespace Steinberg
{
namespace Vst
{
namespace
{

// Effect amount at Focus 1 with Dynamic on is c - 1 (c = e^-0.000007987054).
constexpr float kDynamicDecay = 0.99999201f;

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
// A block runs in stretches of up to kStretch samples. One loop runs the mode's
// filters (and the oscillator's phase) sample by sample, with as little else as
// the mode's row asks for, and passes over the stretch do the rest (see
// runStretch).
constexpr int32_t kStretch = 64;

// What the filters give for one sample: the low band of the crossover's input,
// that of R and the allpass output.
struct FilteredSample
{
	float low{0.f};
	float lowRight{0.f};
	float allpass{0.f};
};

// Each filter step's memo of the offset's results (see OffsetMemo), kept
// through a block, apart from the filters' states so that those can stay in
// registers.
struct FilterMemos
{
	OffsetMemo<float> low{emptyOffsetMemo ()};
	OffsetMemo<FloatLanes> pair{emptyOffsetMemoPair ()};
	OffsetMemo<float> allpass{emptyOffsetMemo ()};
};

// The filters of a row, one sample at a time, on local copies of their state,
// which the output and delay-line stores cannot alias and which can stay in
// registers; the offset flips every sample, also when no mode runs.
template <const ModeRow& Row>
struct FilterRun
{
	SectionCoeffs c;
	SectionState a;
	SectionPair pair;
	AllpassState ap;
	float apCoeff;
	SampleOffset o;
	FilterMemos& memos;

	FilterRun (const Working& w, const SampleOffset& offset, FilterMemos& m)
	: c (w.lpCoeffs)
	, a (w.lpStateA)
	, pair (pairOf (w.lpStateA, w.lpStateB))
	, ap (w.apState)
	, apCoeff (w.apCoeff)
	, o (offset)
	, memos (m)
	{
	}

	template <typename Sample>
	FilteredSample step (Sample l, Sample r)
	{
		FilteredSample out;
		o.value = -o.value;
		if constexpr (Row.crossover == Crossover::LeftAndRight)
		{
			// L and R through their own sections, side by side.
			const FloatLanes x = {static_cast<float> (l), static_cast<float> (r), 0.f, 0.f};
			const FloatLanes y = crossoverStepPair (c, pair, x, o, memos.pair);
			out.low = y[0];
			out.lowRight = y[1];
		}
		else if constexpr (Row.crossover != Crossover::None)
		{
			const float x =
			    Row.crossover == Crossover::Mid ? midSignal (l, r) : static_cast<float> (l);
			const CrossoverBands bands = crossoverStep (c, a, x, o, memos.low);
			out.low = bands.low;
			if constexpr (Row.allpass)
				out.allpass = allpassStep (apCoeff, ap, bands.high, o, memos.allpass);
		}
		return out;
	}

	void storeTo (Working& w, SampleOffset& offset) const
	{
		if constexpr (Row.crossover == Crossover::LeftAndRight)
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

// What a stretch's passes hand on to each other, per sample.
struct StretchValues
{
	float low[kStretch];  // where the results after the loop need it
	float gain[kStretch]; // the oscillator's phases, then its gains
	float delayIn1[kStretch];
	float delayIn2[kStretch];
	float tap1[kStretch];
	float tap2[kStretch];
	float A[kStretch];
	float B[kStretch];
};

// The delay-line steps of a stretch, in passes of their own.
template <const ModeRow& Row>
inline void delayStretch (Working& w, const BlockSetup& b, StretchValues& v, int32_t n)
{
	const DelayCursor c = w.cursor ();
	if constexpr (Row.delay == Delay::Ambient)
		ambientStretch (c, v.delayIn1, v.delayIn2, v.tap1, v.tap2, b.*Row.length, n);
	else if constexpr (Row.delay == Delay::SingleTap)
		singleTapStretch (c, v.delayIn1, v.tap1, b.*Row.length, n);
	else if constexpr (Row.delay == Delay::SingleTapUnread)
		singleTapStretch (c, v.delayIn1, nullptr, b.*Row.length, n);
}

// Reading and writing the stretch's values one sample at a time (float) or
// four at a time (FloatLanes).
template <typename Value>
struct Access;
template <>
struct Access<float>
{
	template <typename Sample>
	static float at (const Sample* p)
	{
		return static_cast<float> (*p);
	}
	template <typename Sample>
	static float mid (const Sample* l, const Sample* r)
	{
		return midSignal (*l, *r);
	}
	static void store (float* p, float x) { *p = x; }
};
template <>
struct Access<FloatLanes>
{
	template <typename Sample>
	static FloatLanes at (const Sample* p)
	{
		return loadLanes (p);
	}
	template <typename Sample>
	static FloatLanes mid (const Sample* l, const Sample* r)
	{
		return midLanes (l, r);
	}
	static void store (float* p, FloatLanes x) { storeLanes (p, x); }
};

// The results of sample i, or of samples i to i + 3, of a mode that forms them
// after the filter loop, from the values the loop and the passes kept.
template <typename Mode, typename Value, typename Sample>
inline void mixAfterLoop (const BlockSetup& b, const Sample* inL, const Sample* inR,
                          StretchValues& v, int32_t i)
{
	constexpr ModeRow row = Mode::row;
	using A = Access<Value>;
	const Value none{};
	const SampleValuesOf<Value> s{A::at (inL + i),
	                              A::at (inR + i),
	                              A::mid (inL + i, inR + i),
	                              row.lowAfterLoop ? A::at (v.low + i) : none,
	                              none,
	                              none,
	                              row.oscillator ? A::at (v.gain + i) : none,
	                              readsTaps (row) ? A::at (v.tap1 + i) : none,
	                              row.delay == Delay::Ambient ? A::at (v.tap2 + i) : none};
	const Results<Value> results = Mode::mix (b, s);
	A::store (v.A + i, results.A);
	A::store (v.B + i, results.B);
}

// One stretch of n samples of Mode. The filters and the oscillator's phase run
// sample by sample, and so do the results where they need neither taps nor
// sines; what does not feed back runs in passes over the stretch, several
// samples to an instruction where it can: the delay lines, the oscillator's
// sines and gains, then the results that need them, and last the meters and
// the outputs in one pass, each group's inputs read before its outputs are
// written over them. The phase
// additions and the filter steps are two dependent chains in one loop, which
// the processor runs side by side.
template <typename Mode, typename Sample>
void runStretch (Working& w, SampleOffset& offset, FilterMemos& memos, const BlockSetup& b,
                 const Sample* inL, const Sample* inR, Sample* outL, Sample* outR, int32_t n,
                 MeterAccumulator<Sample>& meters)
{
	constexpr ModeRow row = Mode::row;
	StretchValues v;
	FilterRun<Mode::row> filters (w, offset, memos);
	float phase = w.lfoPhase;
	for (int32_t i = 0; i < n; ++i)
	{
		const Sample l = inL[i];
		const Sample r = inR[i];
		if constexpr (row.oscillator)
			v.gain[i] = phase = oscillatorAdvance (phase, b.lfoIncrement);
		const FilteredSample f = filters.step (l, r);
		const SampleValues s{static_cast<float> (l),
		                     static_cast<float> (r),
		                     midSignal (l, r),
		                     f.low,
		                     f.lowRight,
		                     f.allpass,
		                     0.f,
		                     0.f,
		                     0.f};
		if constexpr (writesTaps (row))
		{
			const DelayFeed feed = Mode::feed (s);
			v.delayIn1[i] = feed.line1;
			if constexpr (row.delay == Delay::Ambient)
				v.delayIn2[i] = feed.line2;
		}
		if constexpr (row.lowAfterLoop)
			v.low[i] = f.low;
		if constexpr (!mixesAfterLoop (row))
		{
			const Results<float> results = Mode::mix (b, s);
			v.A[i] = results.A;
			v.B[i] = results.B;
		}
	}
	filters.storeTo (w, offset);
	w.lfoPhase = phase;

	delayStretch<Mode::row> (w, b, v, n);
	if constexpr (row.oscillator)
	{
		sinesOfPhases (v.gain, v.gain, n);
		for (int32_t i = 0; i < n; ++i)
			v.gain[i] = oscillatorGain (v.gain[i], b.lfoDepth);
	}
	if constexpr (mixesAfterLoop (row))
	{
		int32_t i = 0;
		for (; i + 4 <= n; i += 4)
			mixAfterLoop<Mode, FloatLanes> (b, inL, inR, v, i);
		for (; i < n; ++i)
			mixAfterLoop<Mode, float> (b, inL, inR, v, i);
	}

	meters.addStretch (inL, inR, v.A, v.B, n, b.checkMono, outL, outR);
}

// The sample loop of one block of Mode.
template <typename Mode, typename Sample>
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
	FilterMemos memos;
	for (int32_t start = 0; start < numSamples; start += kStretch)
	{
		const int32_t n = numSamples - start < kStretch ? numSamples - start : kStretch;
		runStretch<Mode> (w, offset, memos, b, inL + start, inR + start, outL + start, outR + start,
		                  n, peaks);
	}
	w.storeTo (s);
	meters = peaks;
	antiDenormal = offset.value;
}

// Calls run (Mode{}) for the mode of the given index in ModeTable, or with
// NoMode outside it.
template <typename Run, size_t... Index>
void withMode (int mode, Run&& run, std::index_sequence<Index...>)
{
	const bool found = ((mode == static_cast<int> (Index) &&
	                     (run (std::tuple_element_t<Index, ModeTable>{}), true)) ||
	                    ...);
	if (!found)
		run (NoMode{});
}

} // namespace

//------------------------------------------------------------------------
template <typename Sample>
void processSpatialBlock (SpatialState& state, double& antiDenormal, const SpatialParams& params,
                          float meterValues[4], Sample** inputs, Sample** outputs,
                          int32_t numChannels, int32_t numSamples)
{
	state.lpCoeffs = crossoverCoeffs (params.freq, params.rateScale);
	state.apCoeff = allpassCoeff (params.widen, params.rateScale);

	MeterAccumulator<Sample> meters;
	if (numSamples > 0)
	{
		const BlockSetup b = makeBlockSetup (params);
		withMode (
		    b.mode,
		    [&] (auto mode)
		    {
			    runSamples<decltype (mode)> (state, antiDenormal, b, meters, inputs, outputs,
			                                 numChannels, numSamples);
		    },
		    std::make_index_sequence<std::tuple_size<ModeTable>::value>{});
	}
	meters.finish (meterValues);
	state.outputsFinite = meters.outputsFinite ();
}

template void processSpatialBlock<float> (SpatialState&, double&, const SpatialParams&, float[4],
                                          float**, float**, int32_t, int32_t);
template void processSpatialBlock<double> (SpatialState&, double&, const SpatialParams&, float[4],
                                           double**, double**, int32_t, int32_t);

} // namespace Vst
} // namespace Steinberg
