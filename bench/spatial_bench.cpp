// Cost of one second of 48 kHz stereo audio through each spatial mode, in
// 512-sample blocks, 32-bit and 64-bit, beside a plain copy of the same buffers
// and beside the latency floor of any exact recursive filter on them.
//
// Reading the output: one iteration is one second of audio, so the time column
// is the cost per second of audio; "x_realtime" is how many seconds of audio one
// core processes per second (1,000 means a thousand times faster than real time);
// items_per_second counts stereo sample frames. The floor is a first-order IIR
// chain of three dependent single-precision operations per stereo sample
// (multiply, subtract, multiply); every mode row also times that floor on the
// same buffers in the same iterations, and "vs_floor" is the mode's time divided
// by the floor's, so it stays comparable while other programs load the machine.

#include "kernels/spatialkernel.h"

#include "bench/benchaudio.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

using Steinberg::Vst::SpatialParams;
using Steinberg::Vst::SpatialState;

using namespace VastorBench;

template <typename Sample>
void report (benchmark::State& state)
{
	const auto seconds = static_cast<double> (state.iterations ());
	state.SetItemsProcessed (state.iterations () * kSampleRate);
	state.SetBytesProcessed (state.iterations () * kSampleRate * 2 * int64_t (sizeof (Sample)));
	state.counters["x_realtime"] = benchmark::Counter (seconds, benchmark::Counter::kIsRate);
}

// The floor: y = (x - a * y) * g on the left input, three dependent operations
// per stereo sample; its output and the input difference go to the outputs.
struct FloorFilter
{
	float a{0.8655f};
	float g{0.5f};
	float y{0.f};

	template <typename Sample>
	void block (Sample** ins, Sample** outs, int32_t n)
	{
		float state = y;
		for (int32_t i = 0; i < n; ++i)
		{
			const float x = static_cast<float> (ins[0][i]);
			state = (x - a * state) * g;
			outs[0][i] = static_cast<Sample> (state);
			outs[1][i] = static_cast<Sample> (x - static_cast<float> (ins[1][i]));
		}
		y = state;
	}
};

template <typename Sample>
double secondsOf (Buffers<Sample>& buffers, void (*run) (void*, Sample**, Sample**, int32_t),
                  void* context)
{
	const auto start = std::chrono::steady_clock::now ();
	buffers.forEachBlock ([&] (Sample** ins, Sample** outs, int32_t n)
	                      { run (context, ins, outs, n); });
	return std::chrono::duration<double> (std::chrono::steady_clock::now () - start).count ();
}

template <typename Sample>
void runFloor (void* context, Sample** ins, Sample** outs, int32_t n)
{
	static_cast<FloorFilter*> (context)->block (ins, outs, n);
}

template <typename Sample>
void BM_Floor (benchmark::State& state)
{
	Buffers<Sample> buffers;
	FloorFilter floor;
	for (auto _ : state)
		state.SetIterationTime (secondsOf<Sample> (buffers, runFloor<Sample>, &floor));
	report<Sample> (state);
}

struct ModeRig
{
	std::unique_ptr<SpatialState> kernel{std::make_unique<SpatialState> ()};
	double antiDenormal{Steinberg::Vst::kAntiDenormalStart};
	SpatialParams params;
	float meters[4]{};
};

template <typename Sample>
void runMode (void* context, Sample** ins, Sample** outs, int32_t n)
{
	auto& rig = *static_cast<ModeRig*> (context);
	Steinberg::Vst::processSpatialBlock (*rig.kernel, rig.antiDenormal, rig.params, rig.meters, ins,
	                                     outs, 2, n);
	benchmark::DoNotOptimize (rig.meters);
}

template <typename Sample>
void BM_Mode (benchmark::State& state)
{
	Buffers<Sample> buffers;
	ModeRig rig;
	rig.params.mode = static_cast<float> (state.range (0) / 10.0);
	rig.params.rateScale = 44100.f / kSampleRate;
	rig.params.lengthScale = 1.f / rig.params.rateScale;
	FloorFilter floor;

	double modeSeconds = 0., floorSeconds = 0.;
	for (auto _ : state)
	{
		const double seconds = secondsOf<Sample> (buffers, runMode<Sample>, &rig);
		floorSeconds += secondsOf<Sample> (buffers, runFloor<Sample>, &floor);
		modeSeconds += seconds;
		state.SetIterationTime (seconds);
	}
	report<Sample> (state);
	state.counters["vs_floor"] = floorSeconds > 0. ? modeSeconds / floorSeconds : 0.;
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
BENCHMARK_TEMPLATE (BM_Floor, float)->UseManualTime ()->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (BM_Mode, float)
    ->ArgName ("mode")
    ->DenseRange (0, 10)
    ->UseManualTime ()
    ->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (BM_Copy, double)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (BM_Floor, double)->UseManualTime ()->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (BM_Mode, double)
    ->ArgName ("mode")
    ->DenseRange (0, 10)
    ->UseManualTime ()
    ->Unit (benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN ();
