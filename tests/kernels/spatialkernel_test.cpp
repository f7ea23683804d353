// The spatial kernels against the test model, sample for sample and bit for bit,
// in every mode and both sample sizes, and the block-level edge cases.

#include "kernels/spatialkernel.h"
#include "tests/kernels/kernelharness.h"
#include "tests/support/allocationcounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>

namespace Vastor
{
namespace Test
{
namespace
{

// Extra double-precision detail below single precision, so that the 64-bit
// kernel's double-precision sums differ from a float-only computation.
std::vector<double> fineNoise (size_t n, uint32_t seed)
{
	// The base is single-precision noise widened to double; the detail added below only survives
	// in the 64-bit path, because a 1e-9 step is far under the float spacing near 1 (about
	// 1.2e-7).
	std::vector<double> v = widened (noise (n, seed));
	// The detail's seed is derived from the caller's seed (seed 11 gives 80), so left and right,
	// called with neighbouring seeds, get different detail too.
	const std::vector<float> fine = noise (n, seed * 7u + 3u, 1.f);
	for (size_t i = 0; i < n; ++i)
		v[i] += fine[i] * 1e-9;
	return v;
}

// One entry per block: its length and the parameter values written into run.params just before
// that block runs.
struct BlockPlan
{
	size_t length;
	float widen;
	float freq;
	float color;
	float focus;
	float dynamic;
	float checkMono;
};

// Changing parameters from block to block; a one-sample block and a long one.
const BlockPlan kPlan[] = {
    {512, 0.2f, 0.2f, 0.f, 0.f, 0.f, 0.f},  {300, 0.9f, 0.05f, 0.1f, 0.3f, 0.8f, 0.f},
    {1, 0.5f, 0.7f, 0.f, 1.f, 0.6f, 0.f},   {700, 0.05f, 0.4f, 0.3f, 0.f, 0.f, 0.f},
    {2600, 1.f, 1.f, 1.f, 0.25f, 1.f, 0.f}, {257, 0.35f, 0.2f, 0.6f, 0.f, 0.f, 1.f},
    {4000, 1.f, 1.f, 1.f, 0.f, 0.f, 0.f}, // silent: the filters decay to the offset's level
};

struct ModeCase
{
	int mode;
	// Selects double buffers through run.stereo in the test below and fineNoise as input; false
	// uses float buffers and float-exact noise.
	bool wide; // 64-bit samples
	// Passed to paramsAt and printed in the case name; the list in allModeCases runs from 1 Hz up
	// to 96 kHz.
	float sampleRate;
};

// Builds names such as "Mode3_64bit_48000"; every listed rate is whole, so the int cast keeps the
// names of all cases distinct.
std::string caseName (const testing::TestParamInfo<ModeCase>& info)
{
	return "Mode" + std::to_string (info.param.mode) + (info.param.wide ? "_64bit_" : "_32bit_") +
	       std::to_string (static_cast<int> (info.param.sampleRate));
}

class KernelMatchesModel : public testing::TestWithParam<ModeCase>
{
};

// One run and one model carry their state through all seven blocks of kPlan, so any drift in
// filter, delay or oscillator state shows up in later blocks.
TEST_P (KernelMatchesModel, OutputsMetersAndOffsetAgreeBitForBit)
{
	const ModeCase c = GetParam ();
	KernelRun run;
	// Mode and rate are fixed per case; the per-block parameters are overwritten from kPlan in the
	// loop.
	run.params = paramsAt (c.sampleRate, modeValue (c.mode));
	ReferenceKernel model;

	// Left and right use neighbouring seeds and the pair moves on by two per block: 11/12, 13/14
	// and so on.
	uint32_t seed = 11;
	size_t blockIndex = 0;
	for (const BlockPlan& plan : kPlan)
	{
		run.params.widen = plan.widen;
		run.params.freq = plan.freq;
		run.params.color = plan.color;
		run.params.focus = plan.focus;
		run.params.dynamic = plan.dynamic;
		run.params.checkMono = plan.checkMono;

		// In 32-bit cases the input is widened float noise, so narrowing it back to float for the
		// kernel below is exact and kernel and model see the same values.
		std::vector<double> inL =
		    c.wide ? fineNoise (plan.length, seed) : widened (noise (plan.length, seed));
		// The right channel's noise gets a third argument of 0.5f here, unlike the left, so the
		// two 32-bit inputs are not the same signal.
		std::vector<double> inR = c.wide ? fineNoise (plan.length, seed + 1)
		                                 : widened (noise (plan.length, seed + 1, 0.5f));
		// Only the last plan (4000 samples) is overwritten with silence, after six loud blocks
		// have filled the filters.
		if (blockIndex + 1 == std::size (kPlan))
		{
			inL.assign (plan.length, 0.);
			inR.assign (plan.length, 0.);
		}
		seed += 2;

		std::vector<float> expectL, expectR;
		model.block (toReference (run.params), inL, inR, expectL, expectR, c.wide);

		// Sized here because the 64-bit branch writes by index; the 32-bit branch replaces both
		// vectors wholesale.
		std::vector<float> gotL (plan.length), gotR (plan.length);
		if (c.wide)
		{
			// Filled by run.stereo with the same length as the inputs.
			std::vector<double> outL, outR;
			run.stereo (inL, inR, outL, outR);
			for (size_t i = 0; i < plan.length; ++i)
			{
				// The 64-bit kernel writes single-precision values widened to double.
				ASSERT_EQ (outL[i], static_cast<double> (static_cast<float> (outL[i])));
				// The assert above proves the narrowing loses nothing, so comparing float bits
				// below is as strict as comparing the doubles.
				gotL[i] = static_cast<float> (outL[i]);
				gotR[i] = static_cast<float> (outR[i]);
			}
		}
		else
		{
			std::vector<float> outL, outR;
			// A zero-length call between blocks must leave every piece of state untouched, or the
			// following block would stop matching the model, which never sees it.
			run.stereo (std::vector<float> (), std::vector<float> (), outL,
			            outR); // an empty block between
			// Float copies of the inputs; exact because the 32-bit inputs were built from float
			// noise or zeros.
			run.stereo (std::vector<float> (inL.begin (), inL.end ()),
			            std::vector<float> (inR.begin (), inR.end ()), outL, outR);
			gotL = outL;
			gotR = outR;
		}

		for (size_t i = 0; i < plan.length; ++i)
		{
			// ASSERT rather than EXPECT stops the case at the first differing sample, so the
			// message names the earliest block and sample where kernel and model part.
			ASSERT_TRUE (sameBits (gotL[i], expectL[i]))
			    << "block " << blockIndex << " sample " << i << ": " << gotL[i] << " vs "
			    << expectL[i];
			ASSERT_TRUE (sameBits (gotR[i], expectR[i]))
			    << "block " << blockIndex << " sample " << i << ": " << gotR[i] << " vs "
			    << expectR[i];
		}
		// The four meters are compared after every block, not only at the end.
		for (int k = 0; k < 4; ++k)
			EXPECT_TRUE (sameBits (run.meters[k], model.meters[k]))
			    << "block " << blockIndex << " meter " << k << ": " << run.meters[k] << " vs "
			    << model.meters[k];
		// The offset carries over from block to block, so it must match after each one, including
		// the one-sample and silent blocks.
		EXPECT_EQ (run.antiDenormal, model.offset);
		++blockIndex;
	}
	// After the last block the delay indices, the tap base and the oscillator phase must equal the
	// model's exactly.
	EXPECT_EQ (run.state->readIndex, model.readAt);
	EXPECT_EQ (run.state->writeIndex, model.writeAt);
	EXPECT_EQ (run.state->tapCounter, model.tapBase);
	EXPECT_EQ (run.state->lfoPhase, model.phase);
}

// Eleven modes, two sample sizes and six rates: 132 cases.
std::vector<ModeCase> allModeCases ()
{
	std::vector<ModeCase> cases;
	for (int mode = 0; mode <= 10; ++mode)
		for (bool wide : {false, true})
			for (float rate : {44100.f, 48000.f, 96000.f, 8000.f, 100.f, 1.f})
				cases.push_back ({mode, wide, rate});
	return cases;
}

INSTANTIATE_TEST_SUITE_P (AllModes, KernelMatchesModel, testing::ValuesIn (allModeCases ()),
                          caseName);

//------------------------------------------------------------------------
// Long digital silence after loud input: the filters decay to the offset's
// level and then repeat their states every two samples, where the filter
// steps take the offset's results from their memos; every sample still has
// the model's bits.
struct SilenceCase
{
	int mode;
	bool wide;
};

// Parameterised over SilenceCase; the whole check runs in the one TEST_P below.
class LongSilence : public testing::TestWithParam<SilenceCase>
{
};

// True only if all four history values of the two sections have identical bits.
bool sameSection (const Steinberg::Vst::SectionState& a, const Steinberg::Vst::SectionState& b)
{
	return sameBits (a.x1, b.x1) && sameBits (a.x2, b.x2) && sameBits (a.y1, b.y1) &&
	       sameBits (a.y2, b.y2);
}

// Four loud blocks followed by 48 silent ones; every sample is compared with the model, then the
// state after block 50 against the state after block 51.
TEST_P (LongSilence, SettlesIntoATwoSampleCycleWithTheModelsBits)
{
	const SilenceCase c = GetParam ();
	KernelRun run;
	run.params = paramsAt (48000.f, modeValue (c.mode));
	ReferenceKernel model;
	constexpr size_t kBlock = 512; // even: in the cycle every block ends in the same state
	// Captured at the end of block 50 and compared after block 51, 512 samples later.
	Steinberg::Vst::SectionState lastA, lastB;
	Steinberg::Vst::AllpassState lastAllpass;
	// Blocks 0 to 3 are loud; blocks 4 to 51 give 48 × 512 = 24576 samples of silence for the
	// decay.
	for (int block = 0; block < 52; ++block)
	{
		const bool loud = block < 4;
		// The seeds 21 + block and 91 + block keep the left and right noise different in every
		// loud block.
		const std::vector<double> inL =
		    loud ? widened (noise (kBlock, 21u + block)) : std::vector<double> (kBlock, 0.);
		const std::vector<double> inR =
		    loud ? widened (noise (kBlock, 91u + block)) : std::vector<double> (kBlock, 0.);
		std::vector<float> expectL, expectR, gotL, gotR;
		model.block (toReference (run.params), inL, inR, expectL, expectR, c.wide);
		run.stereoOfWidth (c.wide, inL, inR, gotL, gotR);
		for (size_t i = 0; i < kBlock; ++i)
			ASSERT_TRUE (sameBits (gotL[i], expectL[i]) && sameBits (gotR[i], expectR[i]))
			    << "block " << block << " sample " << i << ": " << gotL[i] << ", " << gotR[i]
			    << " vs " << expectL[i] << ", " << expectR[i];
		// With a two-sample cycle and an even block, the end of block 50 and the end of block 51
		// must be the same state.
		if (block == 50)
		{
			lastA = run.state->lpStateA;
			lastB = run.state->lpStateB;
			lastAllpass = run.state->apState;
		}
	}
	EXPECT_TRUE (sameSection (run.state->lpStateA, lastA));
	EXPECT_TRUE (sameSection (run.state->lpStateB, lastB));
	EXPECT_TRUE (sameBits (run.state->apState.x1, lastAllpass.x1) &&
	             sameBits (run.state->apState.y1, lastAllpass.y1));
	// The upper bound keeps the lower one honest: a nonzero but tiny value, below 1e-23.
	EXPECT_GT (std::fabs (run.state->lpStateA.y1), 0.f); // the offset's level, not zero
	EXPECT_LT (std::fabs (run.state->lpStateA.y1), 1e-23f);
}

// Eleven modes in both sample sizes: 22 cases.
std::vector<SilenceCase> silenceCases ()
{
	std::vector<SilenceCase> cases;
	for (int mode = 0; mode <= 10; ++mode)
		for (bool wide : {false, true})
			cases.push_back ({mode, wide});
	return cases;
}

// Names such as "Mode7_32bit"; unlike caseName there is no rate, since every case runs at 48 kHz.
std::string silenceCaseName (const testing::TestParamInfo<SilenceCase>& info)
{
	return "Mode" + std::to_string (info.param.mode) + (info.param.wide ? "_64bit" : "_32bit");
}

INSTANTIATE_TEST_SUITE_P (AllModes, LongSilence, testing::ValuesIn (silenceCases ()),
                          silenceCaseName);

// At three rates, 1001 settings from 0 to 1 in steps of 0.001, each checking the block set-up's
// coefficients and increment against the model.
TEST (BlockSetUp, CoefficientsAndIncrementMatchTheModelOverTheWholeRange)
{
	for (float rate : {44100.f, 48000.f, 96000.f})
	{
		KernelRun run;
		ReferenceKernel model;
		for (int i = 0; i <= 1000; ++i)
		{
			// One sample of mode 3 from phase 0 leaves the oscillator increment as the phase.
			run.params = paramsAt (rate, modeValue (3));
			// Float division gives exactly 1 at i = 1000, so the top end of the range is covered.
			run.params.freq = run.params.widen = run.params.color = static_cast<float> (i) / 1000.f;
			// Reset on both sides so the phase after one sample is the increment alone, not a sum
			// over earlier iterations.
			run.state->lfoPhase = model.phase = 0.f;
			std::vector<float> one (1, 0.f), outL, outR;
			// One silent sample is enough: the coefficients are set up per block, before any
			// sample is processed.
			run.stereo (one, one, outL, outR);
			std::vector<double> zero (1, 0.);
			// The model's output overwrites outL and outR; only its coefficients and phase are
			// compared.
			model.block (toReference (run.params), zero, zero, outL, outR, false);

			const auto& c = run.state->lpCoeffs;
			// Exact float equality on each of the six lowpass values, the allpass coefficient and
			// the phase.
			ASSERT_EQ (c.b0, model.lowpassCoeffs[0]) << rate << " " << i;
			ASSERT_EQ (c.b1, model.lowpassCoeffs[1]);
			ASSERT_EQ (c.b2, model.lowpassCoeffs[2]);
			ASSERT_EQ (c.a1, model.lowpassCoeffs[3]);
			ASSERT_EQ (c.a2, model.lowpassCoeffs[4]);
			ASSERT_EQ (c.gain, model.lowpassCoeffs[5]) << rate << " " << i;
			ASSERT_EQ (run.state->apCoeff, model.allpassK) << rate << " " << i;
			ASSERT_EQ (run.state->lfoPhase, model.phase) << rate << " " << i;
		}
	}
}

//------------------------------------------------------------------------
// Mode index from fMode: the kernel against the model told the mode directly.
struct ModeIndexCase
{
	float mode;
	// The model is forced to this index; -1 tells it no mode runs at all.
	int expected; // -1: no mode
};

class ModeIndexSelection : public testing::TestWithParam<ModeIndexCase>
{
};

// The kernel derives the mode from the raw fMode value while the model is told the mode directly,
// so any difference comes from the kernel's selection; both sample sizes are checked.
TEST_P (ModeIndexSelection, SelectsTheTruncatedMode)
{
	const ModeIndexCase c = GetParam ();
	for (bool wide : {false, true})
	{
		KernelRun run;
		// The raw value from the case list, not modeValue, so values between and outside the list
		// entries reach the kernel.
		run.params = paramsAt (44100.f, c.mode);
		run.params.widen = 0.6f;
		run.params.color = 0.f;
		ReferenceKernel model;
		// Decouples the model from fMode: its mode comes only from the expected index.
		model.forceMode (c.expected);

		// 2000 samples from seeds 5 and 6, the same input for both sample sizes.
		const std::vector<float> l = noise (2000, 5), r = noise (2000, 6);
		std::vector<float> expectL, expectR;
		model.block (toReference (run.params), widened (l), widened (r), expectL, expectR, wide);

		std::vector<float> gotL, gotR;
		run.stereoOfWidth (wide, widened (l), widened (r), gotL, gotR);

		for (size_t i = 0; i < l.size (); ++i)
		{
			ASSERT_TRUE (sameBits (gotL[i], expectL[i])) << "sample " << i;
			ASSERT_TRUE (sameBits (gotR[i], expectR[i])) << "sample " << i;
		}
	}
}

// The expectations follow truncation of fMode × 10: 0.0999 gives 0.999 and mode 0, 0.35 gives 3,
// 1.09 gives 10, and -0.05 gives -0.5, which truncates toward zero to mode 0; -0.1 (−1), 1.1 (11),
// huge, infinite and NaN values select no mode.
INSTANTIATE_TEST_SUITE_P (
    FModeValues, ModeIndexSelection,
    testing::Values (ModeIndexCase{0.f, 0}, ModeIndexCase{0.0999f, 0}, ModeIndexCase{0.1f, 1},
                     ModeIndexCase{0.3f, 3}, ModeIndexCase{0.35f, 3}, ModeIndexCase{0.7f, 7},
                     ModeIndexCase{0.95f, 9}, ModeIndexCase{1.0f, 10}, ModeIndexCase{1.09f, 10},
                     ModeIndexCase{-0.05f, 0}, ModeIndexCase{-0.1f, -1}, ModeIndexCase{1.1f, -1},
                     ModeIndexCase{-5.f, -1}, ModeIndexCase{1e30f, -1},
                     ModeIndexCase{std::numeric_limits<float>::infinity (), -1},
                     ModeIndexCase{std::numeric_limits<float>::quiet_NaN (), -1}));

// Guards the list values against rounding: a product like 2.9999998 would truncate to one below k
// and pick the wrong mode.
TEST (ModeIndex, EveryListValueSelectsItsMode)
{
	// k/10 as the list parameter sends it, truncated after * 10 in single precision.
	for (int k = 0; k <= 10; ++k)
		EXPECT_EQ (static_cast<int> (modeValue (k) * 10.f), k) << k;
}

// Three values that select no mode: NaN, one above the range and one below it.
TEST (ModeIndex, NoModeSilencesTheOutputAndLeavesTheStateAlone)
{
	for (float mode : {std::numeric_limits<float>::quiet_NaN (), 1.5f, -0.2f})
	{
		KernelRun run;
		// Mode 9 and 100 samples of noise give the state nonzero values, so an unwanted write
		// would be visible.
		run.params = paramsAt (44100.f, modeValue (9));
		std::vector<float> outL, outR;
		run.stereo (noise (100, 1), noise (100, 2), outL, outR); // fill some state
		// A heap copy of the whole state, delay lines included, taken before the no-mode block.
		const auto before = std::make_unique<SpatialState> (*run.state);

		run.params.mode = mode;
		// checkMono is on, so a silent output also shows that the mono-check path does not run
		// when no mode is selected.
		run.params.checkMono = 1.f;
		// Left all ones and right all zeros make the input meters' expected values easy to state.
		run.stereo (std::vector<float> (64, 1.f), std::vector<float> (64, 0.f), outL, outR);
		for (size_t i = 0; i < 64; ++i)
		{
			EXPECT_EQ (outL[i], 0.f);
			EXPECT_EQ (outR[i], 0.f);
		}
		// The filter memories, tap counter, both indices and the first delay line must be exactly
		// as before.
		EXPECT_EQ (run.state->lpStateA.y1, before->lpStateA.y1);
		EXPECT_EQ (run.state->lpStateB.x1, before->lpStateB.x1);
		EXPECT_EQ (run.state->tapCounter, before->tapCounter);
		EXPECT_EQ (run.state->readIndex, before->readIndex);
		EXPECT_EQ (run.state->writeIndex, before->writeIndex);
		EXPECT_EQ (0, std::memcmp (run.state->delayLine1, before->delayLine1,
		                           sizeof (before->delayLine1)));
		// The input meters still measure L = 1, R = 0; the outputs are silent.
		EXPECT_FLOAT_EQ (run.meters[0], 1.f);
		EXPECT_FLOAT_EQ (run.meters[1], 1.f);
		EXPECT_EQ (run.meters[2], 0.f);
		EXPECT_EQ (run.meters[3], 0.5f);
	}
}

//------------------------------------------------------------------------
// Effect amount: Dynamic on only above 0.5. Mode 2 with Widen 1 gives
// A = M * y + (1 - M) * m, so with a constant input x, A - x = M * (y - x).
float modeTwoFirstLeft (float dynamic, float focus)
{
	// A fresh run with Widen 1 in mode 2; one sample with both inputs at 1, so x = 1 and A − 1 = M
	// × (y − 1).
	KernelRun run;
	run.params = paramsAt (44100.f, modeValue (2));
	run.params.widen = 1.f;
	run.params.dynamic = dynamic;
	run.params.focus = focus;
	std::vector<float> outL, outR;
	run.stereo (std::vector<float> (1, 1.f), std::vector<float> (1, 1.f), outL, outR);
	return outL[0];
}

TEST (EffectAmount, DynamicAtHalfLeavesTheFullEffect)
{
	// M = 1: A is the low band of the first sample, x * K / (1 + K).
	const double K = std::tan (3.141592653589793 * 1100.0 / 44100.0);
	// K = tan(π × 1100 / 44100) ≈ 0.07852, so the expected first sample is about 0.07280; Dynamic
	// 0.5 and 0 must both give M = 1.
	EXPECT_NEAR (modeTwoFirstLeft (0.5f, 1.f), K / (1.0 + K), 1e-6);
	EXPECT_NEAR (modeTwoFirstLeft (0.f, 1.f), K / (1.0 + K), 1e-6);
}

TEST (EffectAmount, DynamicAboveHalfWithFullFocusIsCMinusOne)
{
	const double K = std::tan (3.141592653589793 * 1100.0 / 44100.0);
	const double y = K / (1.0 + K);
	// With y ≈ 0.0728, y − 1 ≈ −0.927, so M ≈ −8e-6 gives a − 1 ≈ +7.4e-6, which is above float
	// resolution near 1.
	const float a = modeTwoFirstLeft (0.51f, 1.f);
	// M = -0.0000079870, not 0: the output sits just above the input.
	EXPECT_GT (a, 1.f);
	// Float spacing near 1 is about 1.2e-7, roughly 1.6 % of a − 1, hence the 3 % tolerance on the
	// recovered M.
	EXPECT_NEAR ((a - 1.0) / (y - 1.0), -0.0000079870, 0.03 * 0.0000079870);
}

TEST (EffectAmount, FocusScalesTheEffectWhenDynamicIsOn)
{
	// Same K and y as above; y is the first low-band sample for an input of 1.
	const double K = std::tan (3.141592653589793 * 1100.0 / 44100.0);
	const double y = K / (1.0 + K);
	// Focus 0.25: M = 0.75 (apart from 2e-6).
	EXPECT_NEAR (modeTwoFirstLeft (1.f, 0.25f), 0.75 * y + 0.25, 1e-5);
}

//------------------------------------------------------------------------
TEST (CheckMono, AtExactlyHalfBothOutputsAreTheMeanOfAAndB)
{
	// One value at the threshold and one just below it, so both sides of the check are covered.
	for (float checkMono : {0.5f, 0.49f})
	{
		KernelRun run;
		run.params = paramsAt (44100.f, modeValue (8)); // A is filtered L, B is R
		run.params.checkMono = checkMono;
		const std::vector<float> l = noise (200, 3), r = noise (200, 4);
		std::vector<float> outL, outR;
		run.stereo (l, r, outL, outR);

		// A second run with the same parameters but checkMono off supplies the separate A and B
		// outputs for comparison.
		KernelRun plain;
		plain.params = run.params;
		plain.params.checkMono = 0.f;
		std::vector<float> A, B;
		plain.stereo (l, r, A, B);

		for (size_t i = 0; i < l.size (); ++i)
		{
			if (checkMono >= 0.5f)
			{
				// The mean is written as A × 0.5 + B × 0.5 in float, and exact equality is
				// expected, so the kernel must compute it the same way.
				EXPECT_EQ (outL[i], A[i] * 0.5f + B[i] * 0.5f);
				EXPECT_EQ (outR[i], outL[i]);
			}
			else
			{
				EXPECT_EQ (outL[i], A[i]);
				EXPECT_EQ (outR[i], B[i]);
				// In mode 8 B is the right input unchanged, so below the threshold the right
				// output equals r itself.
				EXPECT_EQ (outR[i], r[i]);
			}
		}
	}
}

//------------------------------------------------------------------------
// Buffers: in place, one channel, no samples.
// In place, and crosswise: the left output over the right input and the right
// output over the left input.
template <typename Sample>
void expectInPlaceEqualsSeparate (int mode)
{
	// Three runs with the same parameters: separate buffers, in place, and crosswise with the
	// outputs swapped over the inputs.
	KernelRun separate, inPlace, crosswise;
	separate.params = inPlace.params = paramsAt (48000.f, modeValue (mode));
	// Set before the copy on the next line, so crosswise also gets Color 0.
	separate.params.color = inPlace.params.color = 0.f;
	crosswise.params = separate.params;
	// Three blocks of 603 samples, so state carried between blocks is compared too, not only one
	// block's output.
	for (uint32_t block = 0; block < 3; ++block)
	{
		const std::vector<Sample> l = as<Sample> (noise (603, 20 + block)),
		                          r = as<Sample> (noise (603, 40 + block));
		std::vector<Sample> outL, outR;
		separate.stereo (l, r, outL, outR);
		std::vector<Sample> bufL (l), bufR (r);
		inPlace.inPlace (bufL, bufR);
		ASSERT_EQ (bufL, outL) << "mode " << mode;
		ASSERT_EQ (bufR, outR) << "mode " << mode;

		std::vector<Sample> crossL (l), crossR (r);
		// Each output buffer is the other channel's input, so the checks below pass only if the
		// result doesn't depend on the order in which the kernel reads and writes these shared
		// buffers.
		Sample* ins[2] = {crossL.data (), crossR.data ()};
		Sample* outs[2] = {crossR.data (), crossL.data ()};
		// Called directly because the harness helpers keep outputs apart from inputs; the channel
		// count is 2.
		Steinberg::Vst::processSpatialBlock (*crosswise.state, crosswise.antiDenormal,
		                                     crosswise.params, crosswise.meters, ins, outs, 2,
		                                     static_cast<int32_t> (l.size ()));
		// crossR received the left output and crossL the right one, so they are compared crosswise
		// with the separate run.
		ASSERT_EQ (crossR, outL) << "mode " << mode;
		ASSERT_EQ (crossL, outR) << "mode " << mode;
		for (int k = 0; k < 4; ++k)
		{
			// Meters must also match, whatever the buffers share.
			ASSERT_EQ (inPlace.meters[k], separate.meters[k]);
			ASSERT_EQ (crosswise.meters[k], separate.meters[k]);
		}
	}
}

TEST (Buffers, InPlaceEqualsSeparateBuffers)
{
	for (int mode = 0; mode <= 10; ++mode)
	{
		expectInPlaceEqualsSeparate<float> (mode);
		expectInPlaceEqualsSeparate<double> (mode);
	}
}

template <typename Sample>
void expectMonoIsTheRightOutputOfEqualChannels (int mode, float checkMono)
{
	// The mono run gets one channel, the stereo run the same signal on both; the mono output must
	// equal the stereo right output.
	KernelRun mono, stereo;
	mono.params = stereo.params = paramsAt (44100.f, modeValue (mode));
	mono.params.checkMono = stereo.params.checkMono = checkMono;
	// Two blocks, so state carried from the first block into the second is covered.
	for (uint32_t block = 0; block < 2; ++block)
	{
		const std::vector<Sample> in = as<Sample> (noise (700, 60 + block));
		std::vector<Sample> out, outL, outR;
		mono.mono (in, out);
		stereo.stereo (in, in, outL, outR);
		ASSERT_EQ (out, outR) << "mode " << mode;
		for (int k = 0; k < 4; ++k)
			ASSERT_EQ (mono.meters[k], stereo.meters[k]);
	}

	// In place on the one channel as well.
	KernelRun inPlace, separate;
	// Fresh runs with the mono run's parameters; only one block is compared here.
	inPlace.params = separate.params = mono.params;
	std::vector<Sample> buf = as<Sample> (noise (700, 60));
	Sample* ch[1] = {buf.data ()};
	// The same pointer array serves as input and output, with one channel and 700 samples.
	Steinberg::Vst::processSpatialBlock (*inPlace.state, inPlace.antiDenormal, inPlace.params,
	                                     inPlace.meters, ch, ch, 1, 700);
	std::vector<Sample> expect;
	// noise with the same seed rebuilds the same input, since the test relies on it being
	// reproducible.
	separate.mono (as<Sample> (noise (700, 60)), expect);
	ASSERT_EQ (buf, expect) << "mode " << mode;
}

// Eleven modes, checkMono off and on, float and double: 44 calls of the helper.
TEST (Buffers, MonoBlockHoldsTheRightOutputOfEqualChannels)
{
	for (int mode = 0; mode <= 10; ++mode)
		for (float checkMono : {0.f, 1.f})
		{
			expectMonoIsTheRightOutputOfEqualChannels<float> (mode, checkMono);
			expectMonoIsTheRightOutputOfEqualChannels<double> (mode, checkMono);
		}
}

TEST (Buffers, MonoBlockMatchesTheModel)
{
	for (int mode = 0; mode <= 10; ++mode)
	{
		KernelRun run;
		run.params = paramsAt (44100.f, modeValue (mode));
		ReferenceKernel model;
		const std::vector<float> in = noise (500, 77);
		std::vector<float> out, expectL, expectR;
		run.mono (in, out);
		// The final true makes the model run its mono path; its right output is compared with the
		// kernel's single channel.
		model.block (toReference (run.params), widened (in), widened (in), expectL, expectR, false,
		             true);
		for (size_t i = 0; i < in.size (); ++i)
			ASSERT_TRUE (sameBits (out[i], expectR[i])) << "mode " << mode << " sample " << i;
	}
}

template <typename Sample>
void expectEmptyBlock (int32_t count)
{
	// 300 samples of mode 3 give nonzero state before the empty block.
	KernelRun run;
	run.params = paramsAt (48000.f, modeValue (3));
	std::vector<Sample> outL, outR;
	run.stereo (as<Sample> (noise (300, 9)), as<Sample> (noise (300, 10)), outL, outR);
	// Heap copy of the whole state, plus the offset below, to compare with after the empty call.
	const auto saved = std::make_unique<SpatialState> (*run.state);
	const SpatialState& before = *saved;
	const double offset = run.antiDenormal;

	// New Freq and Widen values, so the set-up's coefficients must differ afterwards even though
	// no sample runs.
	run.params.freq = 0.9f;
	run.params.widen = 0.7f;
	// Sentinel inputs and outputs: the outputs still holding 5 and 6 afterwards show nothing was
	// written.
	Sample sentinel[2] = {Sample (3), Sample (4)};
	Sample* ins[2] = {sentinel, sentinel + 1};
	Sample out[2] = {Sample (5), Sample (6)};
	Sample* outs[2] = {out, out + 1};
	Steinberg::Vst::processSpatialBlock (*run.state, run.antiDenormal, run.params, run.meters, ins,
	                                     outs, 2, count);

	// The meters take fixed values for an empty block, whatever the earlier 300 samples measured.
	EXPECT_EQ (run.meters[0], 0.f);
	EXPECT_EQ (run.meters[1], 0.5f);
	EXPECT_EQ (run.meters[2], 0.f);
	EXPECT_EQ (run.meters[3], 0.5f);
	// No sample ran, so the offset did not flip.
	EXPECT_EQ (run.antiDenormal, offset);
	EXPECT_EQ (out[0], Sample (5));
	EXPECT_EQ (out[1], Sample (6));
	EXPECT_EQ (run.state->lfoPhase, before.lfoPhase);
	EXPECT_EQ (0, std::memcmp (&run.state->lpStateA, &before.lpStateA, sizeof (before.lpStateA)));
	EXPECT_EQ (0, std::memcmp (&run.state->lpStateB, &before.lpStateB, sizeof (before.lpStateB)));
	EXPECT_EQ (0, std::memcmp (&run.state->apState, &before.apState, sizeof (before.apState)));
	EXPECT_EQ (run.state->readIndex, before.readIndex);
	EXPECT_EQ (run.state->writeIndex, before.writeIndex);
	EXPECT_EQ (run.state->tapCounter, before.tapCounter);
	EXPECT_EQ (0,
	           std::memcmp (run.state->delayLine1, before.delayLine1, sizeof (before.delayLine1)));
	// The block set-up still ran: the coefficients follow the new Freq and Widen.
	EXPECT_NE (run.state->lpCoeffs.b0, before.lpCoeffs.b0);
	EXPECT_NE (run.state->apCoeff, before.apCoeff);
}

TEST (Buffers, ZeroAndNegativeSampleCountsProcessNothing)
{
	// Zero and two negative counts, each with float and double samples.
	for (int32_t count : {0, -1, -512})
	{
		expectEmptyBlock<float> (count);
		expectEmptyBlock<double> (count);
	}
}

//------------------------------------------------------------------------
TEST (AntiDenormal, AlternatesEverySampleAcrossBlocksAndSampleSizes)
{
	// Mode 2 with Widen 1 makes the left output the low band, so with silent input it shows the
	// offset's sign sample by sample.
	KernelRun run;
	run.params = paramsAt (44100.f, modeValue (2));
	run.params.widen = 1.f; // A is the low band, which carries the offset
	// The value the run starts with; every later value must be start or −start.
	const double start = run.antiDenormal;
	ASSERT_GT (start, 0.);
	ASSERT_LT (start, 1e-20);

	// Silent input: the low band is the offset's echo, its sign that of this sample's offset.
	std::vector<float> outL, outR;
	std::vector<double> outL64, outR64;
	// The stored value flips before each sample and keeps the last one used: start, then −start,
	// +start, −start for three samples, leaving −start.
	run.stereo (std::vector<float> (3, 0.f), std::vector<float> (3, 0.f), outL, outR);
	EXPECT_LT (outL[0], 0.f);
	EXPECT_GT (outL[1], 0.f);
	EXPECT_LT (outL[2], 0.f);
	// On a fresh state with zero input, the first output is exactly the offset narrowed to float.
	EXPECT_EQ (outL[0], static_cast<float> (-start));
	EXPECT_EQ (run.antiDenormal, -start);

	// The double block continues the alternation: +start, −start, and −start stays stored.
	run.stereo (std::vector<double> (2, 0.), std::vector<double> (2, 0.), outL64, outR64);
	EXPECT_GT (outL64[0], 0.);
	EXPECT_LT (outL64[1], 0.);
	EXPECT_EQ (run.antiDenormal, -start);

	// One float sample flips to +start and stores it, then one double sample flips back to −start.
	run.stereo (std::vector<float> (1, 0.f), std::vector<float> (1, 0.f), outL, outR);
	EXPECT_GT (outL[0], 0.f);
	EXPECT_EQ (run.antiDenormal, start);

	run.stereo (std::vector<double> (1, 0.), std::vector<double> (1, 0.), outL64, outR64);
	EXPECT_LT (outL64[0], 0.);
	EXPECT_EQ (run.antiDenormal, -start);
}

//------------------------------------------------------------------------
// Sample rates: cutoff and allpass break in Hz stay, delay lengths scale.
TEST (SampleRate, CutoffAndAllpassBreakStayTheSameInHertz)
{
	const double pi = 3.141592653589793;
	// Four rates; the cutoff and the allpass break must come out at the same frequencies in Hz.
	for (float rate : {44100.f, 48000.f, 96000.f, 192000.f})
	{
		KernelRun run;
		run.params = paramsAt (rate, modeValue (1));
		run.params.freq = 0.2f;
		run.params.widen = 0.4f;
		std::vector<float> outL, outR;
		// One silent sample runs the block set-up that computes the coefficients.
		run.stereo (std::vector<float> (1, 0.f), std::vector<float> (1, 0.f), outL, outR);

		const auto& c = run.state->lpCoeffs;
		// b0 = sin(w/2), a1 = sin(w/2) - cos(w/2).
		const double omega = 2.0 * std::atan2 (c.b0, c.b0 - c.a1);
		// w × rate / 2π converts back to Hz; the expected 1100 Hz must hold at every rate within
		// 0.05 Hz.
		EXPECT_NEAR (omega * rate / (2.0 * pi), 1100.0, 0.05) << rate;
		EXPECT_EQ (c.b1, c.b0);
		EXPECT_EQ (c.b2, 0.f);
		EXPECT_EQ (c.a2, 0.f);
		EXPECT_NEAR (c.gain, 1.0 / (std::cos (omega / 2) + std::sin (omega / 2)), 1e-6);

		// apCoeff = (1 - t) / (1 + t), t = tan(pi * f / rate).
		const double a = run.state->apCoeff;
		// Inverts a = (1 − t)/(1 + t): t = (1 − a)/(1 + a).
		const double t = (1.0 - a) / (1.0 + a);
		// atan(t) × rate / π recovers the break; with Widen 0.4 it should be 22.05 + 110.25 × 0.4
		// = 66.15 Hz.
		EXPECT_NEAR (std::atan (t) * rate / pi, 22.05 + 110.25 * 0.4, 0.02) << rate;
	}
}

TEST (SampleRate, DelayLengthsScaleWithTheRate)
{
	// Mode 5 with Widen 0.1: (0.1 * 2900 + 1) = 291 samples at 44.1 kHz.
	const struct
	{
		float rate;
		int length;
	} cases[] = {{44100.f, 291}, {48000.f, 316}, {96000.f, 633}, {22050.f, 145}};
	for (const auto& c : cases)
	{
		KernelRun run;
		run.params = paramsAt (c.rate, modeValue (5));
		run.params.widen = 0.1f;
		std::vector<float> outL, outR;
		run.stereo (std::vector<float> (1, 0.5f), std::vector<float> (1, 0.5f), outL, outR);
		// The uint16_t cast takes the distance between write and read modulo 65536, the size the
		// indices wrap at (see the 70000-sample test).
		EXPECT_EQ (static_cast<uint16_t> (run.state->writeIndex - run.state->readIndex), c.length)
		    << c.rate;
	}
	// Ambient spacing at 192 kHz with Color 1: 1200 * 4.3537 = 5224 samples.
	KernelRun run;
	// Mode 6 at 192 kHz with Color 1 spaces the taps 5224 samples apart.
	run.params = paramsAt (192000.f, modeValue (6));
	run.params.color = 1.f;
	std::vector<float> outL, outR;
	run.stereo (std::vector<float> (1, 0.5f), std::vector<float> (1, 0.5f), outL, outR);
	// After one sample, read sits three spacings past the single step (1 + 15672 = 15673) and
	// write four (20897).
	EXPECT_EQ (run.state->readIndex, 1 + 3 * 5224);
	EXPECT_EQ (run.state->writeIndex, 1 + 4 * 5224);
}

TEST (SampleRate, LengthOfZeroBelowTheReferenceRate)
{
	// Mode 5, Widen 0 at 22,050 Hz: (0 * 2900 + 1) * 0.5 truncates to 0, so the
	// next write goes to the slot of the tap itself.
	KernelRun run;
	// At 22050 Hz the scale is 0.5, and a length of 1 × 0.5 truncates to 0.
	run.params = paramsAt (22050.f, modeValue (5));
	run.params.widen = 0.f;
	std::vector<float> outL, outR;
	run.stereo (std::vector<float> (5, 0.5f), std::vector<float> (5, 0.5f), outL, outR);
	// After five samples read and write both sit at 5: a zero length puts them on the same slot.
	EXPECT_EQ (run.state->writeIndex, run.state->readIndex);
	EXPECT_EQ (run.state->readIndex, 5);

	// At 48 kHz the same length is 1: the tap returns the value just written.
	KernelRun at48;
	at48.params = paramsAt (48000.f, modeValue (5));
	at48.params.widen = 0.f;
	at48.stereo (std::vector<float> (5, 0.5f), std::vector<float> (5, 0.5f), outL, outR);
	// At 48 kHz, 1 × 48000/44100 ≈ 1.09 truncates to 1.
	EXPECT_EQ (static_cast<uint16_t> (at48.state->writeIndex - at48.state->readIndex), 1);
}

TEST (SampleRate, LengthZeroTapReturnsTheValueWritten65535SamplesEarlier)
{
	// Long run against the model: the tap wraps all the way round the line.
	KernelRun run;
	run.params = paramsAt (22050.f, modeValue (5));
	run.params.widen = 0.f;
	ReferenceKernel model;
	// 70000 samples is more than 65536, so the zero-length tap wraps all the way round the line.
	const std::vector<float> l = noise (70000, 90), r = noise (70000, 91);
	std::vector<float> outL, outR, expectL, expectR;
	run.stereo (l, r, outL, outR);
	model.block (toReference (run.params), widened (l), widened (r), expectL, expectR, false);
	for (size_t i = 0; i < l.size (); ++i)
	{
		ASSERT_TRUE (sameBits (outL[i], expectL[i])) << i;
		ASSERT_TRUE (sameBits (outR[i], expectR[i])) << i;
	}
	// 70000 − 65536 = 4464.
	EXPECT_EQ (run.state->readIndex, 70000 % 65536);
	EXPECT_EQ (run.state->writeIndex, run.state->readIndex);
}

//------------------------------------------------------------------------
// State shared between modes.
TEST (ModeSwitch, PanAboveToPanBelowKeepsTheOscillatorPhase)
{
	// Both runs see the same input; only switched changes from mode 3 to mode 4 after the first
	// 4000 samples.
	KernelRun switched, straight;
	switched.params = straight.params = paramsAt (44100.f, modeValue (3));
	switched.params.color = straight.params.color = 1.f;
	std::vector<float> outL, outR;
	const std::vector<float> a = noise (4000, 1), b = noise (2000, 2);
	switched.stereo (a, a, outL, outR);
	straight.stereo (a, a, outL, outR);
	// Everything but the mode is kept, so only the mode change could make the phases differ.
	switched.params.mode = modeValue (4);
	switched.stereo (b, b, outL, outR);
	straight.stereo (b, b, outL, outR);
	EXPECT_EQ (switched.state->lfoPhase, straight.state->lfoPhase);

	// The phase is the sum of 6000 increments, wrapped once past 2 pi.
	const double increment = 2.0 * 3.141592653589793 / 5000.0 + 0.00005;
	ASSERT_GT (6000 * increment, 2.0 * 3.141592653589793);
	// 2e-3 leaves room for the error that builds up over 6000 float additions.
	EXPECT_NEAR (switched.state->lfoPhase, 6000 * increment - 2.0 * 3.141592653589793, 2e-3);
	EXPECT_GE (switched.state->lfoPhase, 0.f);
	// The phase stays below 6.2831855f, the float nearest 2π.
	EXPECT_LT (switched.state->lfoPhase, 6.2831855f);
}

TEST (ModeSwitch, AmbientToSpreadContinuesFromTheLastThirdTap)
{
	KernelRun run;
	run.params = paramsAt (44100.f, modeValue (6));
	// Color 0 spaces the ambient taps 400 samples apart.
	run.params.color = 0.f; // spacing 400
	std::vector<float> outL, outR;
	run.stereo (noise (250, 1), noise (250, 2), outL, outR);
	// 250 ambient steps from tap base 0: t3 = 250 + 3 * 400, next write t3 + 400.
	EXPECT_EQ (run.state->readIndex, 1450);
	EXPECT_EQ (run.state->writeIndex, 1850);

	// Mode 0 continues from the current read index with its own length of 50.
	run.params.mode = modeValue (0); // single tap, length 0 * 1500 + 50
	const std::vector<float> x (1, 0.75f);
	run.stereo (x, x, outL, outR);
	// One step moves read on by one (1451) and puts write 50 samples ahead (1501).
	EXPECT_EQ (run.state->readIndex, 1451);
	EXPECT_EQ (run.state->writeIndex, 1501);
	// The high band of this sample went to the slot the ambient step had left for writing.
	EXPECT_EQ (run.state->delayLine1[1850], 0.75f - run.state->lpStateA.y1);
}

TEST (ModeSwitch, SingleTapFirstStepWritesAndReadsSlotOne)
{
	// Mode 5 at 44.1 kHz with Widen 0 has length 1: d is the current high band, A = y + h.
	KernelRun run;
	// At 44.1 kHz with Widen 0 the length is 1, so read and write are adjacent slots.
	run.params = paramsAt (44100.f, modeValue (5));
	run.params.widen = 0.f;
	std::vector<float> outL, outR;
	run.stereo (std::vector<float> (1, 0.6f), std::vector<float> (1, 0.2f), outL, outR);
	// m = (0.6 + 0.2) / 2 = 0.4, the value the right output must carry unchanged.
	const float m = (0.6f + 0.2f) * 0.5f;
	const float y = run.state->lpStateA.y1;
	// From indices 0 the first step reads slot 1 and leaves write at 2.
	EXPECT_EQ (run.state->readIndex, 1);
	EXPECT_EQ (run.state->writeIndex, 2);
	// The high band m − y is written to slot 1 and, with a length of 1, read back in the same
	// sample.
	EXPECT_EQ (run.state->delayLine1[1], m - y);
	// y + (m − y) can differ from m by rounding, hence the exact check against the sum and the
	// 1e-7 check against 0.4.
	EXPECT_EQ (outL[0], y + (m - y));
	EXPECT_NEAR (outL[0], 0.4, 1e-7);
	EXPECT_EQ (outR[0], m);
}

//------------------------------------------------------------------------
TEST (RealTime, ProcessingAllocatesNothing)
{
	// Buffers and pointer arrays are made before the counter exists, so only allocations inside
	// the processing calls are counted.
	KernelRun run;
	std::vector<float> l = noise (512, 1), r = noise (512, 2), oL (512), oR (512);
	std::vector<double> l64 (l.begin (), l.end ()), r64 (r.begin (), r.end ()), oL64 (512),
	    oR64 (512);
	float* ins[2] = {l.data (), r.data ()};
	float* outs[2] = {oL.data (), oR.data ()};
	double* ins64[2] = {l64.data (), r64.data ()};
	double* outs64[2] = {oL64.data (), oR64.data ()};

	// Counts allocations from here until the end of the test.
	AllocationCounter counter;
	// Indices −1 and 11 lie outside the 0 to 10 used elsewhere, so the no-mode path is covered
	// too; each mode runs one float and one double block.
	for (int mode = -1; mode <= 11; ++mode)
	{
		run.params.mode = modeValue (mode);
		Steinberg::Vst::processSpatialBlock (*run.state, run.antiDenormal, run.params, run.meters,
		                                     ins, outs, 2, 512);
		Steinberg::Vst::processSpatialBlock (*run.state, run.antiDenormal, run.params, run.meters,
		                                     ins64, outs64, 2, 512);
	}
	// Thirteen modes, two sample sizes and 512 samples each, all without a single allocation.
	EXPECT_EQ (counter.count (), 0u);
}

} // namespace
} // namespace Test
} // namespace Vastor
