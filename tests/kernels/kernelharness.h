// Test helpers around processSpatialBlock: a heap-held kernel state, block runs
// over vectors in either sample size, and deterministic test signals.
#pragma once

#include "kernels/spatialkernel.h"
#include "tests/kernels/spatialreference.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace Vastor
{
namespace Test
{

using Steinberg::Vst::SpatialParams;
using Steinberg::Vst::SpatialState;

// Parameters at a sample rate, as the processor derives its ratios.
inline SpatialParams paramsAt (float sampleRate, float mode = 0.f)
{
	SpatialParams p;
	p.rateScale = 44100.f / sampleRate;
	p.lengthScale = 1.f / p.rateScale;
	p.mode = mode;
	return p;
}

inline ReferenceParams toReference (const SpatialParams& p)
{
	ReferenceParams r;
	r.widen = p.widen;
	r.freq = p.freq;
	r.color = p.color;
	r.focus = p.focus;
	r.dynamic = p.dynamic;
	r.checkMono = p.checkMono;
	r.mode = p.mode;
	r.rateScale = p.rateScale;
	r.lengthScale = p.lengthScale;
	return r;
}

// Mode k as the "Mode" list parameter sends it.
inline float modeValue (int k)
{
	return static_cast<float> (k / 10.0);
}

// A kernel state on the heap (it is about 512 KB) with its offset and meters.
struct KernelRun
{
	std::unique_ptr<SpatialState> state{std::make_unique<SpatialState> ()};
	double antiDenormal{Steinberg::Vst::kAntiDenormalStart};
	SpatialParams params;
	float meters[4]{-1.f, -1.f, -1.f, -1.f};

	// Stereo block from separate input to separate output buffers.
	template <typename Sample>
	void stereo (const std::vector<Sample>& inL, const std::vector<Sample>& inR,
	             std::vector<Sample>& outL, std::vector<Sample>& outR)
	{
		std::vector<Sample> l (inL), r (inR);
		outL.assign (inL.size (), Sample (-7));
		outR.assign (inL.size (), Sample (-7));
		Sample* ins[2] = {l.data (), r.data ()};
		Sample* outs[2] = {outL.data (), outR.data ()};
		Steinberg::Vst::processSpatialBlock (*state, antiDenormal, params, meters, ins, outs, 2,
		                                     static_cast<int32_t> (inL.size ()));
	}

	// Stereo block of 64-bit samples (wide) or of the same samples rounded to 32 bits; the
	// output as floats either way, as the reference model gives it.
	void stereoOfWidth (bool wide, const std::vector<double>& inL, const std::vector<double>& inR,
	                    std::vector<float>& outL, std::vector<float>& outR)
	{
		if (wide)
		{
			std::vector<double> l, r;
			stereo (inL, inR, l, r);
			outL.assign (l.begin (), l.end ());
			outR.assign (r.begin (), r.end ());
		}
		else
			stereo (std::vector<float> (inL.begin (), inL.end ()),
			        std::vector<float> (inR.begin (), inR.end ()), outL, outR);
	}

	// Stereo block processed in place: the buffers hold the input and receive the output.
	template <typename Sample>
	void inPlace (std::vector<Sample>& left, std::vector<Sample>& right)
	{
		Sample* bufs[2] = {left.data (), right.data ()};
		Steinberg::Vst::processSpatialBlock (*state, antiDenormal, params, meters, bufs, bufs, 2,
		                                     static_cast<int32_t> (left.size ()));
	}

	// One-channel block.
	template <typename Sample>
	void mono (const std::vector<Sample>& in, std::vector<Sample>& out)
	{
		std::vector<Sample> copy (in);
		out.assign (in.size (), Sample (-7));
		Sample* ins[1] = {copy.data ()};
		Sample* outs[1] = {out.data ()};
		Steinberg::Vst::processSpatialBlock (*state, antiDenormal, params, meters, ins, outs, 1,
		                                     static_cast<int32_t> (in.size ()));
	}
};

// Deterministic noise in -amplitude..amplitude from a linear congruential generator.
inline std::vector<float> noise (size_t n, uint32_t seed, float amplitude = 0.8f)
{
	std::vector<float> v (n);
	uint32_t x = seed;
	for (auto& s : v)
	{
		x = x * 1664525u + 1013904223u;
		s = amplitude * (static_cast<float> (x >> 8) / 8388608.f - 1.f);
	}
	return v;
}

template <typename Sample>
std::vector<Sample> as (const std::vector<float>& v)
{
	return std::vector<Sample> (v.begin (), v.end ());
}

inline std::vector<double> widened (const std::vector<float>& v)
{
	return std::vector<double> (v.begin (), v.end ());
}

// Same bits, so that NaN and signed zeros compare as they are.
inline bool sameBits (float a, float b)
{
	return std::memcmp (&a, &b, sizeof (float)) == 0;
}

} // namespace Test
} // namespace Vastor
