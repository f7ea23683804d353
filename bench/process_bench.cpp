// Cost of the processor's whole processing road (AGain::process: parameter
// changes, silence and bypass tests, kernel, the checks after it, meter report)
// beside the bare kernel on the same audio, per mode, 32-bit and 64-bit, for one
// second of 48 kHz stereo audio in 512-sample blocks.
//
// Reading the output: one iteration is one second of audio. Compare BM_Process
// with BM_Kernel of the same mode and width in the same run: their ratio is what
// the road adds around the kernel. BM_StateCheck is the check the road makes
// after every kernel block, alone, as often as one second of audio needs it.

#include "processor/again.h"

#include "entry/ids.h"
#include "kernels/spatialkernel.h"
#include "kernels/spatialrecovery.h"

#include "bench/benchaudio.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;

using namespace VastorBench;

void report (benchmark::State& state)
{
	state.SetItemsProcessed (state.iterations () * kSampleRate);
}

float modeValue (const benchmark::State& state)
{
	return static_cast<float> (state.range (0) / 10.0);
}

template <typename Sample>
void BM_Kernel (benchmark::State& state)
{
	Buffers<Sample> buffers;
	auto kernel = std::make_unique<SpatialState> ();
	double antiDenormal = kAntiDenormalStart;
	SpatialParams params;
	params.mode = modeValue (state);
	params.rateScale = 44100.f / kSampleRate;
	params.lengthScale = 1.f / params.rateScale;
	float meters[4];

	for (auto _ : state)
		buffers.forEachBlock (
		    [&] (Sample** ins, Sample** outs, int32 n)
		    { processSpatialBlock (*kernel, antiDenormal, params, meters, ins, outs, 2, n); });
	benchmark::DoNotOptimize (meters);
	report (state);
}

template <typename Sample>
void BM_Process (benchmark::State& state)
{
	Buffers<Sample> buffers;
	IPtr<AGain> gain = owned (new AGain ());
	gain->initialize (nullptr);
	ProcessSetup setup{kRealtime, sizeof (Sample) == 4 ? kSample32 : kSample64, kBlockSize,
	                   static_cast<SampleRate> (kSampleRate)};
	gain->setupProcessing (setup);
	gain->setActive (true);
	gain->fMode = modeValue (state);

	AudioBusBuffers in;
	AudioBusBuffers out;
	in.numChannels = 2;
	out.numChannels = 2;
	ProcessData data;
	data.processMode = kRealtime;
	data.symbolicSampleSize = setup.symbolicSampleSize;
	data.numInputs = 1;
	data.numOutputs = 1;
	data.inputs = &in;
	data.outputs = &out;

	for (auto _ : state)
		buffers.forEachBlock (
		    [&] (Sample** ins, Sample** outs, int32 n)
		    {
			    if constexpr (sizeof (Sample) == 4)
			    {
				    in.channelBuffers32 = ins;
				    out.channelBuffers32 = outs;
			    }
			    else
			    {
				    in.channelBuffers64 = ins;
				    out.channelBuffers64 = outs;
			    }
			    data.numSamples = n;
			    gain->process (data);
		    });
	gain->setActive (false);
	gain->terminate ();
	report (state);
}

void BM_StateCheck (benchmark::State& state)
{
	auto kernel = std::make_unique<SpatialState> ();
	float meters[4] = {0.f, 0.5f, 0.f, 0.5f};
	for (auto _ : state)
	{
		for (int32 pos = 0; pos < kSampleRate; pos += kBlockSize)
		{
			benchmark::DoNotOptimize (spatialBlockStayedFinite (*kernel, meters));
			benchmark::ClobberMemory ();
		}
	}
	report (state);
}

BENCHMARK (BM_StateCheck)->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (BM_Kernel, float)
    ->ArgName ("mode")
    ->DenseRange (0, 10)
    ->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (BM_Process, float)
    ->ArgName ("mode")
    ->DenseRange (0, 10)
    ->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (BM_Kernel, double)
    ->ArgName ("mode")
    ->DenseRange (0, 10)
    ->Unit (benchmark::kMicrosecond);
BENCHMARK_TEMPLATE (BM_Process, double)
    ->ArgName ("mode")
    ->DenseRange (0, 10)
    ->Unit (benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN ();
