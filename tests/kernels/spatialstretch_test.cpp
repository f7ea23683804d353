// The passes over a stretch of samples against the one-sample steps: the delay
// lines' runs where they apply and the steps where they do not, and the kernel
// against the test model where stretches start and end at every kind of
// spacing and length, and where NaN and infinities meet the meters' lanes.

#include "kernels/spatialdelay.h"
#include "kernels/spatialkernel.h"
#include "tests/kernels/kernelharness.h"
#include "tests/kernels/kernelsteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace Vastor
{
namespace Test
{
namespace
{

using Steinberg::Vst::AmbientTaps;
using Steinberg::Vst::delayCursor;
using Steinberg::Vst::kDelayLineLength;

// A state whose every slot holds its own value, so that each read tells where it read.
std::unique_ptr<SpatialState> markedState (uint16_t readIndex, uint16_t writeIndex,
                                           uint16_t tapCounter)
{
	auto s = std::make_unique<SpatialState> ();
	for (int32_t k = 0; k < kDelayLineLength; ++k)
	{
		s->delayLine1[k] = static_cast<float> (k);
		s->delayLine2[k] = -0.5f - static_cast<float> (k);
	}
	s->readIndex = readIndex;
	s->writeIndex = writeIndex;
	s->tapCounter = tapCounter;
	return s;
}

void expectSameLinesAndIndices (const SpatialState& got, const SpatialState& steps,
                                const std::string& name)
{
	EXPECT_EQ (got.readIndex, steps.readIndex) << name;
	EXPECT_EQ (got.writeIndex, steps.writeIndex) << name;
	EXPECT_EQ (got.tapCounter, steps.tapCounter) << name;
	EXPECT_EQ (0, std::memcmp (got.delayLine1, steps.delayLine1, sizeof (steps.delayLine1)))
	    << name;
	EXPECT_EQ (0, std::memcmp (got.delayLine2, steps.delayLine2, sizeof (steps.delayLine2)))
	    << name;
}

std::vector<float> inputs (int32_t n)
{
	std::vector<float> u (n);
	for (int32_t i = 0; i < n; ++i)
		u[i] = 100000.f + static_cast<float> (i);
	return u;
}

//------------------------------------------------------------------------
struct SingleTapCase
{
	const char* name;
	uint16_t length;
	uint16_t readIndex;
	uint16_t writeIndex;
	int32_t n;
	bool readsTaps;
	bool runs; // whether the steps after the first may run as copies of runs
};

// A read meets the write of the step 1 - length steps on: lengths 1 to 65,474
// meet no later write of a 63-step run; 0 and 65,475 to 65,535 do.
const SingleTapCase kSingleTapCases[] = {
    {"Ordinary", 380, 1000, 1380, 64, true, true},
    {"WriteOutOfStepAtTheStart", 380, 1000, 7, 64, true, true},
    {"LengthOneReadsItsOwnWrite", 1, 500, 501, 64, true, true},
    {"LengthTwoReadsThePreviousWrite", 2, 500, 502, 64, true, true},
    {"LengthZeroReadsWhatTheNextStepWrites", 0, 500, 500, 64, true, false},
    {"LengthZeroWithoutReading", 0, 500, 500, 64, false, true},
    {"LeadOfSixtyThreeMeetsNothing", 65474, 500, 438, 64, true, true},
    {"LeadOfSixtyTwoMeetsALaterWrite", 65475, 500, 439, 64, true, false},
    {"OneSlotBack", 65535, 500, 499, 64, true, false},
    {"ReadRunWraps", 380, 65500, 344, 64, true, false},
    {"ReadRunWrapsWithoutReading", 380, 65500, 344, 64, false, true},
    {"WriteRunWraps", 500, 65000, 65500, 64, false, false},
    {"ReadRunEndsAtTheLastSlot", 380, 65471, 315, 64, true, true},
    {"OneStep", 0, 65535, 65535, 1, true, true},
    {"TwoSteps", 0, 500, 500, 2, true, true},
    {"ShortLastStretch", 7, 2000, 2007, 17, true, true},
};

class SingleTapStretch : public testing::TestWithParam<SingleTapCase>
{
};

TEST_P (SingleTapStretch, LeavesWhatTheStepsLeave)
{
	const SingleTapCase c = GetParam ();
	auto byStretch = markedState (c.readIndex, c.writeIndex, 0);
	auto bySteps = markedState (c.readIndex, c.writeIndex, 0);
	const std::vector<float> u = inputs (c.n);

	std::vector<float> expected (c.n);
	for (int32_t i = 0; i < c.n; ++i)
		expected[i] = singleTapStep (delayCursor (*bySteps), u[i], c.length);

	auto probe = markedState (c.readIndex, c.writeIndex, 0);
	singleTapStep (delayCursor (*probe), u[0], c.length);
	EXPECT_EQ (singleTapRunsApply (delayCursor (*probe), c.n - 1, c.readsTaps), c.runs) << c.name;

	std::vector<float> taps (c.n, -1.f);
	singleTapStretch (delayCursor (*byStretch), u.data (), c.readsTaps ? taps.data () : nullptr,
	                  c.length, c.n);
	for (int32_t i = 0; c.readsTaps && i < c.n; ++i)
		EXPECT_TRUE (sameBits (taps[i], expected[i]))
		    << c.name << " step " << i << ": " << taps[i] << " vs " << expected[i];
	expectSameLinesAndIndices (*byStretch, *bySteps, c.name);
}

INSTANTIATE_TEST_SUITE_P (Cases, SingleTapStretch, testing::ValuesIn (kSingleTapCases),
                          [] (const testing::TestParamInfo<SingleTapCase>& caseInfo)
                          { return std::string (caseInfo.param.name); });

//------------------------------------------------------------------------
struct AmbientCase
{
	const char* name;
	uint16_t spacing;
	uint16_t tapCounter;
	uint16_t writeIndex;
	int32_t n;
	bool runs;
};

// Tap k reads what the step 1 - (4 - k) spacing steps on writes.
const AmbientCase kAmbientCases[] = {
    {"Ordinary", 609, 100, 2536, 64, true},
    {"WriteOutOfStepAtTheStart", 609, 100, 9, 64, true},
    {"SpacingSixteenReadsSixtyThreeBack", 16, 300, 364, 64, true},
    {"SpacingOneReadsItsOwnWrite", 1, 300, 304, 64, true},
    {"SpacingZeroReadsWhatTheNextStepWrites", 0, 300, 300, 64, false},
    {"FourSpacingsWrapToZero", 16384, 300, 300, 64, false},
    {"ThreeSpacingsWrapToTwo", 21846, 300, 21688, 64, true},
    {"OneSlotBack", 65535, 300, 296, 64, false},
    {"TwentyBack", 65516, 300, 220, 64, false},
    {"FirstTapWraps", 609, 65500, 1400, 64, false},
    {"LastTapWraps", 609, 63700, 600, 64, false},
    {"WriteRunWraps", 5, 65480, 65500, 64, false},
    {"OneStep", 0, 300, 300, 1, true},
    {"ShortLastStretch", 609, 100, 2536, 33, true},
};

class AmbientStretch : public testing::TestWithParam<AmbientCase>
{
};

TEST_P (AmbientStretch, LeavesWhatTheStepsLeave)
{
	const AmbientCase c = GetParam ();
	auto byStretch = markedState (0, c.writeIndex, c.tapCounter);
	auto bySteps = markedState (0, c.writeIndex, c.tapCounter);
	const std::vector<float> u1 = inputs (c.n);
	std::vector<float> u2 (u1);
	for (float& v : u2)
		v = -v;

	std::vector<AmbientTaps> expected (c.n);
	for (int32_t i = 0; i < c.n; ++i)
		expected[i] = ambientStep (delayCursor (*bySteps), u1[i], u2[i], c.spacing);

	auto probe = markedState (0, c.writeIndex, c.tapCounter);
	ambientStep (delayCursor (*probe), u1[0], u2[0], c.spacing);
	EXPECT_EQ (ambientRunsApply (delayCursor (*probe), c.spacing, c.n - 1), c.runs) << c.name;

	std::vector<float> left (c.n, -1.f), right (c.n, -1.f);
	ambientStretch (delayCursor (*byStretch), u1.data (), u2.data (), left.data (), right.data (),
	                c.spacing, c.n);
	for (int32_t i = 0; i < c.n; ++i)
	{
		EXPECT_TRUE (sameBits (left[i], expected[i].left)) << c.name << " step " << i;
		EXPECT_TRUE (sameBits (right[i], expected[i].right)) << c.name << " step " << i;
	}
	expectSameLinesAndIndices (*byStretch, *bySteps, c.name);
}

INSTANTIATE_TEST_SUITE_P (Cases, AmbientStretch, testing::ValuesIn (kAmbientCases),
                          [] (const testing::TestParamInfo<AmbientCase>& caseInfo)
                          { return std::string (caseInfo.param.name); });

//------------------------------------------------------------------------
bool sameValue (float a, float b)
{
	return sameBits (a, b) || (std::isnan (a) && std::isnan (b));
}

// Runs blocks of the given lengths through the kernel and the model and
// expects the same outputs, meters, offset, indices and delay lines.
template <typename Sample>
void expectKernelMatchesModel (KernelRun& run, ReferenceKernel& model,
                               const std::vector<std::vector<double>>& left,
                               const std::vector<std::vector<double>>& right,
                               const std::string& name)
{
	for (size_t block = 0; block < left.size (); ++block)
	{
		const std::string at = name + " block " + std::to_string (block);
		std::vector<float> expectL, expectR;
		model.block (toReference (run.params), left[block], right[block], expectL, expectR,
		             sizeof (Sample) == sizeof (double));
		std::vector<Sample> outL, outR;
		run.stereo (std::vector<Sample> (left[block].begin (), left[block].end ()),
		            std::vector<Sample> (right[block].begin (), right[block].end ()), outL, outR);
		for (size_t i = 0; i < outL.size (); ++i)
		{
			ASSERT_TRUE (sameValue (static_cast<float> (outL[i]), expectL[i]))
			    << at << " sample " << i;
			ASSERT_TRUE (sameValue (static_cast<float> (outR[i]), expectR[i]))
			    << at << " sample " << i;
		}
		for (int k = 0; k < 4; ++k)
			EXPECT_TRUE (sameValue (run.meters[k], model.meters[k]))
			    << at << " meter " << k << ": " << run.meters[k] << " vs " << model.meters[k];
		EXPECT_EQ (run.antiDenormal, model.offset) << at;
	}
	EXPECT_EQ (run.state->readIndex, model.readAt) << name;
	EXPECT_EQ (run.state->writeIndex, model.writeAt) << name;
	EXPECT_EQ (run.state->tapCounter, model.tapBase) << name;
	int differentSlots = 0;
	for (int32_t k = 0; k < kDelayLineLength; ++k)
		differentSlots += !sameValue (run.state->delayLine1[k], model.line1[k]) +
		                  !sameValue (run.state->delayLine2[k], model.line2[k]);
	EXPECT_EQ (differentSlots, 0) << name;
}

// Blocks that end one short of, at and one past a stretch's end, and single samples.
const size_t kBlockLengths[] = {63, 1, 64, 65, 130, 1, 7, 200};

std::vector<std::vector<double>> blocksOfNoise (uint32_t seed)
{
	std::vector<std::vector<double>> blocks;
	for (size_t length : kBlockLengths)
		blocks.push_back (widened (noise (length, seed++)));
	return blocks;
}

struct LengthCase
{
	const char* name;
	int mode;
	float color;
	float widen;
	float lengthScale; // powers of two keep the lengths exact
};

// Lengths and spacings that let a stretch's reads meet its own writes, or not.
const LengthCase kLengthCases[] = {
    {"SpreadOfFifty", 0, 0.f, 0.2f, 1.f},
    {"SpreadOfZero", 0, 0.f, 0.2f, 1.f / 128.f},
    {"SpreadOfOne", 0, 0.f, 0.2f, 1.f / 32.f},
    {"DelayOfOne", 5, 0.2f, 0.f, 1.f},
    {"DelayOfZero", 8, 0.2f, 0.f, 0.5f},
    {"DelayOneSlotBack", 8, 0.2f, 0.f, -1.f},
    {"DelayOfSixtyFour", 5, 0.2f, 0.f, 64.f},
    {"PhaseLengthZero", 1, 0.f, 0.3f, 1.f / 256.f},
    {"PhaseLengthOneSlotBack", 10, 0.f, 0.3f, -1.f / 200.f},
    {"AmbientSpacingOne", 6, 0.f, 0.4f, 1.f / 256.f},
    {"AmbientSpacingZero", 9, 0.f, 0.4f, 1.f / 512.f},
    {"AmbientSpacingSixteen", 9, 0.f, 0.4f, 1.f / 24.f},
    {"AmbientFourSpacingsWrapToZero", 6, 0.f, 0.4f, 1024.f},
    {"AmbientSpacingTwelveBack", 9, 0.f, 0.4f, -1.f / 32.f},
    {"AmbientLongSpacing", 9, 1.f, 0.4f, 4.f},
};

class StretchLengths : public testing::TestWithParam<std::tuple<LengthCase, bool>>
{
};

TEST_P (StretchLengths, KernelMatchesModelBitForBit)
{
	const LengthCase c = std::get<0> (GetParam ());
	KernelRun run;
	run.params = paramsAt (44100.f, modeValue (c.mode));
	run.params.color = c.color;
	run.params.widen = c.widen;
	run.params.lengthScale = c.lengthScale;
	ReferenceKernel model;
	const auto left = blocksOfNoise (21);
	const auto right = blocksOfNoise (41);
	if (std::get<1> (GetParam ()))
		expectKernelMatchesModel<double> (run, model, left, right, c.name);
	else
		expectKernelMatchesModel<float> (run, model, left, right, c.name);
}

INSTANTIATE_TEST_SUITE_P (Cases, StretchLengths,
                          testing::Combine (testing::ValuesIn (kLengthCases), testing::Bool ()),
                          [] (const testing::TestParamInfo<std::tuple<LengthCase, bool>>& caseInfo)
                          {
	                          return std::string (std::get<0> (caseInfo.param).name) +
	                                 (std::get<1> (caseInfo.param) ? "_64bit" : "_32bit");
                          });

//------------------------------------------------------------------------
struct MeterLaneCase
{
	const char* name;
	size_t length;
	size_t at; // where the value goes into the left input
	float value;
	size_t peakAt; // where a large finite value goes into the right input
};

// Values the meters must pass over (NaN) or keep (infinity), in each lane of the
// four-sample groups, in the samples after the last group and as the last sample,
// whose difference gives the balance's sign.
const MeterLaneCase kMeterLaneCases[] = {
    {"NaNInFirstLane", 64, 0, NAN, 5},
    {"NaNInLastLane", 64, 3, NAN, 62},
    {"NaNAfterTheLastGroup", 67, 65, NAN, 66},
    {"NaNAsLastSample", 66, 65, NAN, 2},
    {"NegativeNaNInSecondStretch", 130, 97, -NAN, 128},
    {"InfinityInThirdLane", 64, 2, INFINITY, 1},
    {"NegativeInfinityAfterTheLastGroup", 7, 5, -INFINITY, 0},
    {"PeakBesideNaNInTheSameGroup", 8, 6, NAN, 7},
};

class MeterLanes : public testing::TestWithParam<std::tuple<MeterLaneCase, int, bool>>
{
};

TEST_P (MeterLanes, MetersMatchTheModel)
{
	const MeterLaneCase c = std::get<0> (GetParam ());
	KernelRun run;
	run.params = paramsAt (48000.f, modeValue (std::get<1> (GetParam ())));
	ReferenceKernel model;
	std::vector<double> left = widened (noise (c.length, 5));
	std::vector<double> right = widened (noise (c.length, 6, 0.1f));
	left[c.at] = c.value;
	right[c.peakAt] = 3.f;
	if (std::get<2> (GetParam ()))
		expectKernelMatchesModel<double> (run, model, {left}, {right}, c.name);
	else
		expectKernelMatchesModel<float> (run, model, {left}, {right}, c.name);
}

// Mode 2 carries a NaN into both results at once; mode 9 into A at once, into B through its taps.
INSTANTIATE_TEST_SUITE_P (
    Cases, MeterLanes,
    testing::Combine (testing::ValuesIn (kMeterLaneCases), testing::Values (2, 9),
                      testing::Bool ()),
    [] (const testing::TestParamInfo<std::tuple<MeterLaneCase, int, bool>>& caseInfo)
    {
	    return std::string (std::get<0> (caseInfo.param).name) + "_Mode" +
	           std::to_string (std::get<1> (caseInfo.param)) +
	           (std::get<2> (caseInfo.param) ? "_64bit" : "_32bit");
    });

} // namespace
} // namespace Test
} // namespace Vastor
