// Digital silence against loud input, per spatial mode, at 48 kHz in 512-sample
// blocks, 32-bit and 64-bit: as the filters and delay lines die away their
// values would sink into the slow denormal range but for the kernels' offset.
//
// Reading the output: "silence_vs_loud" divides the cost of half a second of
// silence by that of the same length of loud input measured in the same
// iterations; the time column is the silence's.
// - BM_SilenceAfterBurst: the half second right after a loud burst, while the
//   filters decay towards the offset's level.
// - BM_SettledSilence: half a second after two seconds of silence, where hosts
//   spend most of their time: every filter repeats its states every two samples.
// - The rows "WithoutOffset" (the offset at zero) show what a denormal stall
//   looks like: a ratio far above 2.
// With the offset, a filter sum near it must take the round trip through double
// precision (loud sums skip it where it cannot change them), and that round
// trip lies in the filter's feedback from one sample to the next, which sets
// the pace. BM_CrossoverFeedback isolates it on one crossover section, in
// silence against loud input: the round trip every sample (memo:0) against the
// result of a repeating sum taken from the step's memo (memo:1, as the kernels
// do). In the half second after a burst the allpass of "M->S Phase" and "S->S
// Phase" is still decaying, sums that do not repeat yet, so those two rows stay
// somewhat above 1 there.

#include "kernels/spatialfilters.h"
#include "kernels/spatialkernel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{

using namespace Steinberg::Vst;

constexpr int32_t kSampleRate = 48000;
constexpr int32_t kBlockSize = 512;
constexpr int32_t kSegment = kSampleRate / 2; // half a second
constexpr int kSettlingSegments = 4;          // two seconds

template <typename Sample>
std::vector<Sample> loudNoise (uint32_t seed)
{
	std::vector<Sample> v (kSegment);
	uint32_t x = seed;
	for (auto& s : v)
	{
		x = x * 1664525u + 1013904223u;
		s = static_cast<Sample> (0.9f * (static_cast<float> (x >> 8) / 8388608.f - 1.f));
	}
	return v;
}

template <typename Sample>
struct Rig
{
	std::unique_ptr<SpatialState> kernel{std::make_unique<SpatialState> ()};
	double antiDenormal{kAntiDenormalStart};
	SpatialParams params;
	float meters[4]{};
	std::vector<Sample> burstL{loudNoise<Sample> (1)}, burstR{loudNoise<Sample> (2)};
	std::vector<Sample> loudL{loudNoise<Sample> (3)}, loudR{loudNoise<Sample> (4)};
	std::vector<Sample> silence = std::vector<Sample> (kSegment, Sample (0));
	std::vector<Sample> outL = std::vector<Sample> (kSegment),
	                    outR = std::vector<Sample> (kSegment);

	// Processes a segment in blocks; returns the seconds it took.
	double run (std::vector<Sample>& l, std::vector<Sample>& r)
	{
		const auto start = std::chrono::steady_clock::now ();
		for (int32_t pos = 0; pos < kSegment; pos += kBlockSize)
		{
			const int32_t n = kSegment - pos < kBlockSize ? kSegment - pos : kBlockSize;
			Sample* ins[2] = {l.data () + pos, r.data () + pos};
			Sample* outs[2] = {outL.data () + pos, outR.data () + pos};
			processSpatialBlock (*kernel, antiDenormal, params, meters, ins, outs, 2, n);
		}
		benchmark::DoNotOptimize (outL.data ());
		benchmark::ClobberMemory ();
		return std::chrono::duration<double> (std::chrono::steady_clock::now () - start).count ();
	}
};

template <typename Sample>
void setUp (Rig<Sample>& rig, const benchmark::State& state, bool withOffset)
{
	rig.params.mode = static_cast<float> (state.range (0) / 10.0);
	rig.params.rateScale = 44100.f / kSampleRate;
	rig.params.lengthScale = 1.f / rig.params.rateScale;
	if (!withOffset)
		rig.antiDenormal = 0.;
}

void report (benchmark::State& state, double silent, double loud)
{
	state.counters["silence_vs_loud"] = loud > 0. ? silent / loud : 0.;
	state.SetItemsProcessed (state.iterations () * kSegment);
}

// Every iteration a burst, the timed silence, a burst and the timed loud input.
template <typename Sample>
void silenceAfterBurst (benchmark::State& state, bool withOffset)
{
	Rig<Sample> rig;
	setUp (rig, state, withOffset);
	double silent = 0., loud = 0.;
	for (auto _ : state)
	{
		rig.run (rig.burstL, rig.burstR);
		const double s = rig.run (rig.silence, rig.silence);
		rig.run (rig.burstL, rig.burstR);
		loud += rig.run (rig.loudL, rig.loudR);
		silent += s;
		state.SetIterationTime (s);
	}
	report (state, silent, loud);
}

template <typename Sample>
void BM_SilenceAfterBurst (benchmark::State& state)
{
	silenceAfterBurst<Sample> (state, true);
}

template <typename Sample>
void BM_SilenceAfterBurstWithoutOffset (benchmark::State& state)
{
	silenceAfterBurst<Sample> (state, false);
}

// One kernel state in silence from a burst and two seconds of silence on, the
// other on loud input, each timed every iteration.
template <typename Sample>
void BM_SettledSilence (benchmark::State& state)
{
	Rig<Sample> quiet, noisy;
	setUp (quiet, state, true);
	setUp (noisy, state, true);
	quiet.run (quiet.burstL, quiet.burstR);
	for (int k = 0; k < kSettlingSegments; ++k)
		quiet.run (quiet.silence, quiet.silence);
	double silent = 0., loud = 0.;
	for (auto _ : state)
	{
		const double s = quiet.run (quiet.silence, quiet.silence);
		loud += noisy.run (noisy.loudL, noisy.loudR);
		silent += s;
		state.SetIterationTime (s);
	}
	report (state, silent, loud);
}

#define VASTOR_MODE_ROWS(bench, Sample)                                                            \
	BENCHMARK_TEMPLATE (bench, Sample)                                                             \
	    ->ArgName ("mode")                                                                         \
	    ->DenseRange (0, 10)                                                                       \
	    ->UseManualTime ()                                                                         \
	    ->Unit (benchmark::kMicrosecond)

VASTOR_MODE_ROWS (BM_SilenceAfterBurst, float);
VASTOR_MODE_ROWS (BM_SilenceAfterBurst, double);
VASTOR_MODE_ROWS (BM_SettledSilence, float);
VASTOR_MODE_ROWS (BM_SettledSilence, double);
VASTOR_MODE_ROWS (BM_SilenceAfterBurstWithoutOffset, float);

//------------------------------------------------------------------------
// One crossover section (cutoff 1,100 Hz at 48 kHz) stepped through a segment,
// the offset flipping every sample; returns the seconds it took.
struct CrossoverRig
{
	SectionCoeffs c{crossoverCoeffs (0.2f, 44100.f / kSampleRate)};
	SectionState s;
	SampleOffset offset{sampleOffset (kAntiDenormalStart)};
	OffsetMemo<float> memo{emptyOffsetMemo ()};

	double run (const std::vector<float>& x, bool withMemo)
	{
		const auto start = std::chrono::steady_clock::now ();
		for (float v : x)
		{
			offset.value = -offset.value;
			if (withMemo)
				crossoverStep (c, s, v, offset, memo);
			else
				crossoverStep (c, s, v, offset);
		}
		benchmark::DoNotOptimize (s);
		return std::chrono::duration<double> (std::chrono::steady_clock::now () - start).count ();
	}
};

void BM_CrossoverFeedback (benchmark::State& state)
{
	const bool withMemo = state.range (0) != 0;
	const std::vector<float> loud = loudNoise<float> (5);
	const std::vector<float> silence (kSegment, 0.f);
	CrossoverRig rig;
	double silent = 0., loudTime = 0.;
	for (auto _ : state)
	{
		loudTime += rig.run (loud, withMemo);
		rig.run (silence, withMemo); // down to the offset's level and into its cycle
		const double s = rig.run (silence, withMemo);
		silent += s;
		state.SetIterationTime (s);
	}
	state.counters["silence_vs_loud"] = loudTime > 0. ? silent / loudTime : 0.;
	state.SetItemsProcessed (state.iterations () * kSegment);
}

BENCHMARK (BM_CrossoverFeedback)
    ->ArgName ("memo")
    ->DenseRange (0, 1)
    ->UseManualTime ()
    ->Unit (benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN ();
