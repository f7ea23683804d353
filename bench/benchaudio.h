// The audio the benchmarks run on: one second of 48 kHz stereo noise, with the
// output buffers beside it, walked in 512-sample blocks.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace VastorBench
{

constexpr int32_t kSampleRate = 48000;
constexpr int32_t kBlockSize = 512;

// One second of noise at half of full scale, the same for every seed on every run.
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

} // namespace VastorBench
