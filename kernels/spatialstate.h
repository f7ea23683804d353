// Plain state of the spatial kernels: the filter, oscillator and delay-line
// values that carry over from sample to sample and from block to block.
#pragma once

#include <cstdint>

namespace Steinberg
{
namespace Vst
{

// Coefficients of one crossover section: b0, b1, b2, a1, a2, gain.
struct SectionCoeffs
{
	float b0{0.f};
	float b1{0.f};
	float b2{0.f};
	float a1{0.f};
	float a2{0.f};
	float gain{0.f};
};

// Inputs (x1, x2) and outputs (y1, y2) one and two samples back.
struct SectionState
{
	float x1{0.f};
	float x2{0.f};
	float y1{0.f};
	float y2{0.f};
};

// First-order allpass: previous input and previous output.
struct AllpassState
{
	float x1{0.f};
	float y1{0.f};
};

static constexpr int32_t kDelayLineLength = 65536; // indexed by 16-bit values, so it never overruns

// Everything the kernels keep between samples and blocks. Only construction sets it.
struct SpatialState
{
	SectionCoeffs lpCoeffs;
	SectionState lpStateA;
	SectionState lpStateB;
	float lfoPhase{0.f};
	float delayLine1[kDelayLineLength]{};
	float delayLine2[kDelayLineLength]{};
	uint16_t writeIndex{1};
	uint16_t readIndex{0};
	uint16_t tapCounter{0};
	AllpassState apState;
	float apCoeff{0.f};
	// Whether every output sample of the last block was finite: false when
	// the sum or difference of a sample's two outputs was not.
	bool outputsFinite{true};
};

// The normalized parameter values and rate ratios a block is processed with.
struct SpatialParams
{
	float widen{0.2f};
	float freq{0.2f};
	float color{0.2f};
	float focus{0.f};
	float dynamic{0.f};
	float checkMono{0.f};
	float mode{0.f};
	float rateScale{1.f};   // 44100 / sample rate
	float lengthScale{1.f}; // sample rate / 44100
};

// Starting magnitude of the sign-flipping offset added after every filter step.
static constexpr double kAntiDenormalStart = 1e-24;

} // namespace Vst
} // namespace Steinberg
