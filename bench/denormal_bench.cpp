// Silence right after a loud burst against loud input, per spatial mode, at
// 48 kHz in 512-sample blocks: as the filters and delay lines die away their
// values would sink into the slow denormal range but for the kernels' offset.
//
// Reading the output: the time column is the cost of half a second of silence
// after a burst; "silence_vs_loud" divides it by the cost of the same length of
// loud input measured in the same iterations. A denormal stall shows as a
// ratio of about 2 or more, as the rows "WithoutOffset" (the offset at zero)
// show. With the offset, silence is the kernels' worst case, not a stall: every
// filter sum sits near the offset and takes the exact double-precision round
// trip, while loud input skips it, so the ratio sits somewhat above 1 and says
// little about speed on its own. Compare the silence time of each mode with that of a
// baseline build, timed on the same pinned core in the same session (the
// minimum of several repetitions); it should be no higher.

#include "kernels/spatialkernel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{

using Steinberg::Vst::SpatialParams;
using Steinberg::Vst::SpatialState;

constexpr int32_t kSampleRate = 48000;
constexpr int32_t kBlockSize = 512;
constexpr int32_t kSegment = kSampleRate / 2; // half a second

std::vector<float> loudNoise (uint32_t seed)
{
	std::vector<float> v (kSegment);
	uint32_t x = seed;
	for (auto& s : v)
	{
		x = x * 1664525u + 1013904223u;
		s = 0.9f * (static_cast<float> (x >> 8) / 8388608.f - 1.f);
	}
	return v;
}

struct Rig
{
	std::unique_ptr<SpatialState> kernel{std::make_unique<SpatialState> ()};
	double antiDenormal{Steinberg::Vst::kAntiDenormalStart};
	SpatialParams params;
	float meters[4]{};
	std::vector<float> burstL{loudNoise (1)}, burstR{loudNoise (2)};
	std::vector<float> loudL{loudNoise (3)}, loudR{loudNoise (4)};
	std::vector<float> silence = std::vector<float> (kSegment, 0.f);
	std::vector<float> outL = std::vector<float> (kSegment), outR = std::vector<float> (kSegment);

	// Processes a segment in blocks; returns the seconds it took.
	double run (std::vector<float>& l, std::vector<float>& r)
	{
		const auto start = std::chrono::steady_clock::now ();
		for (int32_t pos = 0; pos < kSegment; pos += kBlockSize)
		{
			const int32_t n = kSegment - pos < kBlockSize ? kSegment - pos : kBlockSize;
			float* ins[2] = {l.data () + pos, r.data () + pos};
			float* outs[2] = {outL.data () + pos, outR.data () + pos};
			Steinberg::Vst::processSpatialBlock (*kernel, antiDenormal, params, meters, ins, outs,
			                                     2, n);
		}
		benchmark::DoNotOptimize (outL.data ());
		benchmark::ClobberMemory ();
		return std::chrono::duration<double> (std::chrono::steady_clock::now () - start).count ();
	}
};

void silenceAgainstLoud (benchmark::State& state, bool withOffset)
{
	Rig rig;
	rig.params.mode = static_cast<float> (state.range (0) / 10.0);
	rig.params.rateScale = 44100.f / kSampleRate;
	rig.params.lengthScale = 1.f / rig.params.rateScale;
	if (!withOffset)
		rig.antiDenormal = 0.;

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
	state.counters["silence_vs_loud"] = loud > 0. ? silent / loud : 0.;
	state.SetItemsProcessed (state.iterations () * kSegment);
}

void BM_SilenceAfterBurst (benchmark::State& state)
{
	silenceAgainstLoud (state, true);
}

void BM_SilenceAfterBurstWithoutOffset (benchmark::State& state)
{
	silenceAgainstLoud (state, false);
}

BENCHMARK (BM_SilenceAfterBurst)
    ->ArgName ("mode")
    ->DenseRange (0, 10)
    ->UseManualTime ()
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_SilenceAfterBurstWithoutOffset)
    ->ArgName ("mode")
    ->DenseRange (0, 10)
    ->UseManualTime ()
    ->Unit (benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN ();
