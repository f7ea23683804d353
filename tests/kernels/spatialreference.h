// A sample-by-sample model of the spatial kernels for the tests, written from
// the description of the arithmetic rather than from the kernel's code.
#pragma once

#include <cstdint>
#include <vector>

namespace Vastor
{
namespace Test
{

struct ReferenceParams
{
	float widen{0.2f};
	float freq{0.2f};
	float color{0.2f};
	float focus{0.f};
	float dynamic{0.f};
	float checkMono{0.f};
	float mode{0.f};
	float rateScale{1.f};
	float lengthScale{1.f};
};

class ReferenceKernel
{
public:
	ReferenceKernel ();

	// One block; wide selects the 64-bit variant. Inputs are given as doubles
	// (exact floats for the 32-bit variant); outputs come back as the floats the
	// kernel writes. mono: both sides read the left input and only the right
	// output is kept (in outLeft and outRight alike).
	void block (const ReferenceParams& p, const std::vector<double>& inLeft,
	            const std::vector<double>& inRight, std::vector<float>& outLeft,
	            std::vector<float>& outRight, bool wide, bool mono = false);

	// When set to 0..10, the mode run regardless of p.mode; -1 runs no mode.
	void forceMode (int mode)
	{
		forcedMode = mode;
		useForcedMode = true;
	}

	float meters[4]{0.f, 0.f, 0.f, 0.f};
	double offset{1e-24};

	// State, named after what it is rather than as the kernel names it.
	float lowpassCoeffs[6]{}; // b0 b1 b2 a1 a2 gain
	float lowA[4]{};          // x1 x2 y1 y2
	float lowB[4]{};
	float phase{0.f};
	std::vector<float> line1;
	std::vector<float> line2;
	unsigned writeAt{1};
	unsigned readAt{0};
	unsigned tapBase{0};
	float allpassIn{0.f};
	float allpassOut{0.f};
	float allpassK{0.f};

private:
	float lowpass (float* st, float x);
	float allpass (float h);
	float tapOne (float u, float lengthInSamples);
	void tapFour (float u1, float u2, float spacingInSamples, float& ta, float& tb);

	int forcedMode{-1};
	bool useForcedMode{false};
};

} // namespace Test
} // namespace Vastor
