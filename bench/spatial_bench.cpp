// Cost of one second of 48 kHz stereo audio through each spatial mode, in
// 512-sample blocks, 32-bit and 64-bit, beside a plain copy of the same buffers.
//
// Reading the output: one iteration is one second of audio, so the time column
// is the cost per second of audio; "x_realtime" is how many seconds of audio one
// core processes per second (1,000 means a thousand times faster than real time);
// items_per_second counts stereo sample frames.

#include "kernels/spatialkernel.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

using Steinberg::Vst::SpatialParams;
using Steinberg::Vst::SpatialState;

constexpr int32_t kSampleRate = 48000;
constexpr int32_t kBlockSize = 512;

template <typename Sample>
std::vector<Sample> noise (uint32_t seed)
{
	std::vector<Sample> v (kSampleRate);
	uint32_t x = seed;
	for (auto& s : v)
	{
		x = x * 1664525u + 1013904223u;
		s = static_cast<Sample> (0.5 * (static_cast<double> (x >> 8) / 8388608.0 - 1.0));
	}
	return v;
}

template <typename Sample>
struct Buffers
{
	std::vector<Sample> inL{noise<Sample> (1)};
	std::vector<Sample> inR{noise<Sample> (2)};
	std::vector<Sample> outL = std::vector<Sample> (kSampleRate);
	std::vector<Sample> outR = std::vector<Sample> (kSampleRate);

	// Calls f (inputs, outputs, numSamples) for each block of the second.
	template <typename F>
	void forEachBlock (F&& f)
	{
		for (int32_t pos = 0; pos < kSampleRate; pos += kBlockSize)
		{
			const int32_t n = kSampleRate - pos < kBlockSize ? kSampleRate - pos : kBlockSize;
			Sample* ins[2] = {inL.data () + pos, inR.data () + pos};
			Sample* outs[2] = {outL.data () + pos, outR.data () + pos};
			f (ins, outs, n);
		}
		benchmark::DoNotOptimize (outL.data ());
		benchmark::DoNotOptimize (outR.data ());
		benchmark::ClobberMemory ();
	}
};

template <typename Sample>
void report (benchmark::State& state)
{
	const auto seconds = static_cast<double> (state.iterations ());
	state.SetItemsProcessed (state.iterations () * kSampleRate);
	state.SetBytesProcessed (state.iterations () * kSampleRate * 2 * int64_t (sizeof (Sample)));
	state.counters["x_realtime"] = benchmark::Counter (seconds, benchmark::Counter::kIsRate);
}

template <typename Sample>
void BM_Mode (benchmark::State& state)
{
	Buffers<Sample> buffers;
	auto kernel = std::make_unique<SpatialState> ();
	double antiDenormal = Steinberg::Vst::kAntiDenormalStart;
	SpatialParams params;
	params.mode = static_cast<float> (state.range (0) / 10.0);
	params.rateScale = 44100.f / kSampleRate;
	params.lengthScale = 1.f / params.rateScale;
	float meters[4];

	for (auto _ : state)
		buffers.forEachBlock (
		    [&] (Sample** ins, Sample** outs, int32_t n) {
			    Steinberg::Vst::processSpatialBlock (*kernel, antiDenormal, params, meters, ins,
			                                         outs, 2, n);
		    });
	benchmark::DoNotOptimize (meters);
	report<Sample> (state);
}

template <typename Sample>
void BM_Copy (benchmark::State& state)
{
	Buffers<Sample> buffers;
	for (auto _ : state)
		buffers.forEachBlock (
		    [] (Sample** ins, Sample** outs, int32_t n)
		    {
			    std::memcpy (outs[0], ins[0], sizeof (Sample) * n);
			    std::memcpy (outs[1], ins[1], sizeof (Sample) * n);
		    });
	report<Sample> (state);
}

BENCHMARK_TEMPLATE (BM_Copy, float)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (BM_Mode, float)
    ->ArgName ("mode")
    ->DenseRange (0, 10)
    ->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (BM_Copy, double)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (BM_Mode, double)
    ->ArgName ("mode")
    ->DenseRange (0, 10)
    ->Unit (benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN ();
