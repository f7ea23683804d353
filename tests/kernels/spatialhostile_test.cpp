// The spatial kernels against the test model on hostile input: NaN, infinities,
// denormals, huge values, signed zeros and silence, hostile parameter values and
// a zero offset, in every mode and both sample sizes. Outputs, meters, the
// offset and every piece of kernel state must agree bit for bit; a NaN must
// meet a NaN (which of the operands' NaNs an operation passes on depends on
// the order in which the compiler places them).

#include "kernels/spatialkernel.h"
#include "tests/kernels/kernelharness.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

namespace Vastor
{
namespace Test
{
namespace
{

constexpr float kInf = INFINITY;

bool sameValue (float a, float b)
{
	return sameBits (a, b) || (std::isnan (a) && std::isnan (b));
}

// Noise with finite hostile values dropped in; silence long enough for the
// filters to reach zero without an offset, first of negative zeros, then of
// positive ones; tiny and denormal values; huge ones; and at the end the values
// that stay in the filters for good: infinities and NaN.
std::vector<double> hostileSignal (uint32_t seed)
{
	std::vector<double> v = widened (noise (1300, seed));
	const float finite[] = {FLT_MAX, -FLT_MAX, 1e30f,  FLT_TRUE_MIN, -FLT_MIN / 3.f,
	                        -0.f,    3e-39f,   1e-20f, -1e-30f};
	size_t at = 37 + seed % 11;
	for (float s : finite)
	{
		v[at] = s;
		at += 37;
	}
	for (size_t i = 400; i < 1000; ++i)
		v[i] = i < 700 ? -0. : 0.;
	for (size_t i = 1000; i < 1100; ++i)
		v[i] = (i % 3 ? 1e-41f : -2e-25f) * static_cast<float> (i % 7);
	for (size_t i = 1100; i < 1160; ++i)
		v[i] = (i % 2 ? 3e38 : -2.9e38);
	v[1200 + seed % 5] = INFINITY;
	v[1230] = -INFINITY;
	v[1260 + seed % 3] = NAN;
	return v;
}

struct HostilePlan
{
	const char* what;
	float freq;
	float widen;
	float color;
	double offset; // set before the block when not 1
	bool fresh;    // new state and model first
};

// A plain block, one after a zero offset and blocks with hostile parameters.
// Blocks with and without an offset and with hostile parameters.
const HostilePlan kPlans[] = {
    {"plain", 0.2f, 0.5f, 0.3f, 1., true},
    {"zero offset", 1.f, 0.9f, 0.1f, 0., true},
    {"negative zero offset", 0.9f, 0.2f, 0.6f, -0., true},
    {"offset back", 0.2f, 0.5f, 0.3f, 1e-24, false},
    {"huge freq", 1e30f, 0.5f, 0.3f, 1., true},
    {"NaN freq", NAN, 0.5f, 0.3f, 1., true},
    {"infinite widen", 0.3f, kInf, -3.f, 1., true},
};

void expectSameState (const SpatialState& s, const ReferenceKernel& model, const std::string& at)
{
	const float kernel[] = {s.lpStateA.x1, s.lpStateA.x2, s.lpStateA.y1, s.lpStateA.y2,
	                        s.lpStateB.x1, s.lpStateB.x2, s.lpStateB.y1, s.lpStateB.y2,
	                        s.apState.x1,  s.apState.y1,  s.lfoPhase};
	const float expected[] = {model.lowA[0],   model.lowA[1],    model.lowA[2], model.lowA[3],
	                          model.lowB[0],   model.lowB[1],    model.lowB[2], model.lowB[3],
	                          model.allpassIn, model.allpassOut, model.phase};
	for (size_t k = 0; k < std::size (kernel); ++k)
		EXPECT_TRUE (sameValue (kernel[k], expected[k]))
		    << at << " state " << k << ": " << kernel[k] << " vs " << expected[k];
	EXPECT_EQ (s.readIndex, model.readAt) << at;
	EXPECT_EQ (s.writeIndex, model.writeAt) << at;
	EXPECT_EQ (s.tapCounter, model.tapBase) << at;
	int differentSlots = 0;
	for (int32_t k = 0; k < Steinberg::Vst::kDelayLineLength; ++k)
		differentSlots += !sameValue (s.delayLine1[k], model.line1[k]) +
		                  !sameValue (s.delayLine2[k], model.line2[k]);
	EXPECT_EQ (differentSlots, 0) << at;
}

struct HostileCase
{
	int mode;
	bool wide;
};

class HostileInput : public testing::TestWithParam<HostileCase>
{
};

TEST_P (HostileInput, KernelAndModelAgreeBitForBit)
{
	const HostileCase c = GetParam ();
	KernelRun run;
	run.params = paramsAt (22050.f, modeValue (c.mode)); // high cutoffs: filters reach zero
	ReferenceKernel model;

	uint32_t seed = 3;
	for (const HostilePlan& plan : kPlans)
	{
		run.params.freq = plan.freq;
		run.params.widen = plan.widen;
		run.params.color = plan.color;
		if (plan.fresh)
		{
			run.state = std::make_unique<SpatialState> ();
			run.antiDenormal = Steinberg::Vst::kAntiDenormalStart;
			model = ReferenceKernel ();
		}
		if (plan.offset != 1.)
			run.antiDenormal = model.offset = plan.offset;
		const std::vector<double> inL = hostileSignal (seed);
		const std::vector<double> inR = hostileSignal (seed + 1);
		seed += 2;

		std::vector<float> expectL, expectR;
		model.block (toReference (run.params), inL, inR, expectL, expectR, c.wide);
		std::vector<float> gotL, gotR;
		run.stereoOfWidth (c.wide, inL, inR, gotL, gotR);

		for (size_t i = 0; i < inL.size (); ++i)
		{
			ASSERT_TRUE (sameValue (gotL[i], expectL[i]))
			    << plan.what << " sample " << i << ": " << gotL[i] << " vs " << expectL[i];
			ASSERT_TRUE (sameValue (gotR[i], expectR[i]))
			    << plan.what << " sample " << i << ": " << gotR[i] << " vs " << expectR[i];
		}
		for (int k = 0; k < 4; ++k)
			EXPECT_TRUE (sameValue (run.meters[k], model.meters[k]))
			    << plan.what << " meter " << k << ": " << run.meters[k] << " vs "
			    << model.meters[k];
		EXPECT_TRUE (std::memcmp (&run.antiDenormal, &model.offset, sizeof (double)) == 0)
		    << plan.what;
		expectSameState (*run.state, model, plan.what);
	}
}

std::vector<HostileCase> hostileCases ()
{
	std::vector<HostileCase> cases;
	for (int mode = 0; mode <= 10; ++mode)
		for (bool wide : {false, true})
			cases.push_back ({mode, wide});
	return cases;
}

INSTANTIATE_TEST_SUITE_P (AllModes, HostileInput, testing::ValuesIn (hostileCases ()),
                          [] (const testing::TestParamInfo<HostileCase>& caseInfo)
                          {
	                          return "Mode" + std::to_string (caseInfo.param.mode) +
	                                 (caseInfo.param.wide ? "_64bit" : "_32bit");
                          });

} // namespace
} // namespace Test
} // namespace Vastor
