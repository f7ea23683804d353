// The crossover section, the first-order allpass and the delay-line steps on
// their own, against hand-worked values.

#include "kernels/spatialdelay.h"
#include "kernels/spatialfilterpair.h"
#include "kernels/spatialfilters.h"
#include "tests/kernels/kernelsteps.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <complex>
#include <cstring>
#include <memory>

namespace Steinberg
{
namespace Vst
{
namespace
{

const double kPi = 3.141592653589793;

TEST (CrossoverStep, FirstSamplesOfAStepFollowTheBilinearLowPass)
{
	// Cutoff 1100 Hz at 44.1 kHz: y = (K (x + x1) + (1 - K) y1) / (1 + K), K = tan(w/2).
	const SectionCoeffs c = crossoverCoeffs (0.2f, 1.f);
	const double K = std::tan (kPi * 1100.0 / 44100.0);
	SectionState s;
	double y1 = 0, x1 = 0;
	for (int i = 0; i < 50; ++i)
	{
		const CrossoverBands b = crossoverStep (c, s, 1.f, 0.);
		const double y = (K * (1.0 + x1) + (1 - K) * y1) / (1 + K);
		ASSERT_NEAR (b.low, y, 1e-6) << i;
		EXPECT_FLOAT_EQ (b.low + b.high, 1.f);
		x1 = 1;
		y1 = y;
	}
	EXPECT_EQ (s.x1, 1.f);
	EXPECT_EQ (s.x2, 1.f);
	EXPECT_NEAR (s.y1, y1, 1e-6);
}

TEST (CrossoverStep, ShiftsItsStateAndAddsTheOffset)
{
	SectionCoeffs c; // all zero: the output is the offset alone
	SectionState s{1.f, 2.f, 3.f, 4.f};
	const CrossoverBands b = crossoverStep (c, s, 0.5f, 1e-3);
	EXPECT_EQ (b.low, 0.001f);
	EXPECT_EQ (b.high, 0.5f - 0.001f);
	EXPECT_EQ (s.x1, 0.5f);
	EXPECT_EQ (s.x2, 1.f);
	EXPECT_EQ (s.y1, 0.001f);
	EXPECT_EQ (s.y2, 3.f);
}

TEST (CrossoverStep, SettlesToDcAndRejectsNyquist)
{
	const SectionCoeffs c = crossoverCoeffs (0.5f, 44100.f / 48000.f);
	SectionState dc, nyquist;
	float lowDc = 0.f, lowNy = 0.f;
	for (int i = 0; i < 4000; ++i)
	{
		lowDc = crossoverStep (c, dc, 0.25f, 0.).low;
		lowNy = crossoverStep (c, nyquist, (i % 2) ? 1.f : -1.f, 0.).low;
	}
	EXPECT_NEAR (lowDc, 0.25, 1e-6);
	EXPECT_NEAR (lowNy, 0.0, 1e-6);
}

// Hostile values for the filter states, inputs and offsets.
const float kHostile[] = {0.f,  -0.f,  FLT_TRUE_MIN, -FLT_TRUE_MIN, 1e-30f,    -3e-20f, 0.25f,
                          -1.f, 3e38f, -FLT_MAX,     INFINITY,      -INFINITY, NAN};
const double kOffsets[] = {1e-24, -1e-24, 0., -0., 1e-3, -7e-30, NAN, INFINITY};

bool sameBits (float a, float b)
{
	return std::memcmp (&a, &b, sizeof a) == 0;
}

TEST (CrossoverStep, ShortcutsGiveTheBitsOfTheFullStepForEveryHostileState)
{
	// Every combination of x, x1, x2, y1 and y2 from the table, at two cutoffs.
	for (float freq : {0.2f, 1.f})
	{
		const SectionCoeffs c = crossoverCoeffs (freq, 2.f);
		for (double value : kOffsets)
		{
			const SampleOffset offset = sampleOffset (value);
			int compared = 0;
			for (float x : kHostile)
				for (float x1 : kHostile)
					for (float x2 : kHostile)
						for (float y1 : kHostile)
							for (float y2 : kHostile)
							{
								SectionState full{x1, x2, y1, y2}, fast{x1, x2, y1, y2};
								const CrossoverBands a = crossoverStep (c, full, x, value);
								const CrossoverBands b = crossoverStep (c, fast, x, offset);
								ASSERT_TRUE (sameBits (a.low, b.low) && sameBits (a.high, b.high))
								    << "x " << x << " x1 " << x1 << " x2 " << x2 << " y1 " << y1
								    << " y2 " << y2 << " offset " << value << ": " << a.low
								    << " vs " << b.low;
								++compared;
							}
			EXPECT_EQ (compared, 371293);
		}
	}
}

// Same bits, or both NaN: which operand's NaN an operation passes on depends
// on the order in which the compiler places the operands.
bool sameValue (float a, float b)
{
	return sameBits (a, b) || (std::isnan (a) && std::isnan (b));
}

bool sameState (const SectionState& a, const SectionState& b)
{
	return sameValue (a.x1, b.x1) && sameValue (a.x2, b.x2) && sameValue (a.y1, b.y1) &&
	       sameValue (a.y2, b.y2);
}

TEST (CrossoverStepPair, EachLaneGivesTheBitsOfItsOwnScalarStep)
{
	// Lane A runs through every combination of the table; lane B through the
	// same combinations backwards, so that usual and hostile lanes meet in
	// every mix.
	constexpr int kValues = sizeof (kHostile) / sizeof (kHostile[0]);
	constexpr int kCombinations = kValues * kValues * kValues * kValues * kValues;
	auto combination = [] (int index, float& x, SectionState& s)
	{
		float* slots[5] = {&x, &s.x1, &s.x2, &s.y1, &s.y2};
		for (float* slot : slots)
		{
			*slot = kHostile[index % kValues];
			index /= kValues;
		}
	};
	for (float freq : {0.2f, 1.f})
	{
		const SectionCoeffs c = crossoverCoeffs (freq, 2.f);
		for (double value : kOffsets)
		{
			const SampleOffset offset = sampleOffset (value);
			for (int i = 0; i < kCombinations; ++i)
			{
				float xA, xB;
				SectionState a, b;
				combination (i, xA, a);
				combination (kCombinations - 1 - i, xB, b);
				SectionPair pair = pairOf (a, b);
				OffsetMemo<FloatLanes> memo = emptyOffsetMemoPair ();
				const FloatLanes y =
				    crossoverStepPair (c, pair, FloatLanes{xA, xB, 0.f, 0.f}, offset, memo);
				const float yA = crossoverStep (c, a, xA, offset).low;
				const float yB = crossoverStep (c, b, xB, offset).low;
				ASSERT_TRUE (sameValue (y[0], yA) && sameValue (y[1], yB) &&
				             sameState (sectionOf (pair, 0), a) &&
				             sameState (sectionOf (pair, 1), b))
				    << "combination " << i << " offset " << value << ": " << y[0] << " vs " << yA
				    << ", " << y[1] << " vs " << yB;
			}
		}
	}
}

TEST (AllpassStep, ShortcutGivesTheBitsOfTheFullStepForEveryHostileState)
{
	for (double value : kOffsets)
		for (float coeff : {allpassCoeff (0.2f, 1.f), -0.5f, 0.f, INFINITY})
			for (float x : kHostile)
				for (float x1 : kHostile)
					for (float y1 : kHostile)
					{
						AllpassState full{x1, y1}, fast{x1, y1};
						const float a = allpassStep (coeff, full, x, value);
						const float b = allpassStep (coeff, fast, x, sampleOffset (value));
						ASSERT_TRUE (sameBits (a, b)) << coeff << " " << x << " " << x1 << " " << y1
						                              << " " << value << ": " << a << " vs " << b;
					}
}

// Sums near the offset, where the round trip changes them, with the signed
// zeros, NaN and an infinity; every sequence of them repeats sums one and two
// samples apart.
const float kNearOffset[] = {0.f, -0.f, 5e-25f, -5e-25f, 1e-24f, 3e-20f, NAN, INFINITY};
constexpr int kNearOffsetCount = sizeof (kNearOffset) / sizeof (kNearOffset[0]);

TEST (AddOffset, MemoGivesTheRoundTripsBitsForEverySequenceOfSums)
{
	for (double value : kOffsets)
	{
		const SampleOffset start = sampleOffset (value);
		for (int sequence = 0;
		     sequence < kNearOffsetCount * kNearOffsetCount * kNearOffsetCount * kNearOffsetCount;
		     ++sequence)
		{
			SampleOffset offset = start;
			OffsetMemo<float> memo = emptyOffsetMemo ();
			for (int i = 0, rest = sequence; i < 4; ++i, rest /= kNearOffsetCount)
			{
				offset.value = -offset.value;
				const float sum = kNearOffset[rest % kNearOffsetCount];
				// Both NaN with a NaN offset: see sameValue.
				ASSERT_TRUE (
				    sameValue (addOffset (sum, offset, memo), addOffset (sum, offset.value)))
				    << "sequence " << sequence << " sample " << i << " offset " << offset.value;
			}
		}
	}
}

TEST (CrossoverStepPair, MemoGivesEachLaneTheBitsOfItsOwnScalarStep)
{
	// b0 1 and gain 1, the rest 0: each lane's sum is its input (or NaN where
	// 0 times an infinite state is), so the inputs choose which sums repeat.
	SectionCoeffs c;
	c.b0 = 1.f;
	c.gain = 1.f;
	constexpr int kLanePairs = kNearOffsetCount * kNearOffsetCount;
	for (double value : kOffsets)
	{
		const SampleOffset start = sampleOffset (value);
		for (int sequence = 0; sequence < kLanePairs * kLanePairs * kLanePairs; ++sequence)
		{
			SampleOffset offset = start;
			OffsetMemo<FloatLanes> memo = emptyOffsetMemoPair ();
			SectionPair pair{};
			SectionState a, b;
			for (int i = 0, rest = sequence; i < 3; ++i, rest /= kLanePairs)
			{
				offset.value = -offset.value;
				const float xA = kNearOffset[rest % kLanePairs % kNearOffsetCount];
				const float xB = kNearOffset[rest % kLanePairs / kNearOffsetCount];
				const FloatLanes y =
				    crossoverStepPair (c, pair, FloatLanes{xA, xB, 0.f, 0.f}, offset, memo);
				const float yA = crossoverStep (c, a, xA, offset).low;
				const float yB = crossoverStep (c, b, xB, offset).low;
				ASSERT_TRUE (sameValue (y[0], yA) && sameValue (y[1], yB))
				    << "sequence " << sequence << " sample " << i << " offset " << offset.value
				    << ": " << y[0] << " vs " << yA << ", " << y[1] << " vs " << yB;
			}
		}
	}
}

TEST (AddOffset, EveryFloatFromTheBoundInItsFirstBinadesIsLeftAsItIs)
{
	// The margin is narrowest just above the bound; there every float is tried.
	for (double offset : {1e-24, 3e-40, 1e-3, 123.456})
	{
		const float from = offsetNegligibleFrom (offset);
		ASSERT_GE (static_cast<double> (from), std::fabs (offset) * 0x1p29);
		const float to = from * 16.f;
		int32_t changed = 0;
		for (float s = from; s < to; s = std::nextafter (s, INFINITY))
			changed += !(addOffset (s, offset) == s && addOffset (-s, offset) == -s &&
			             addOffset (s, -offset) == s && addOffset (-s, -offset) == -s);
		EXPECT_EQ (changed, 0) << offset;
	}
	// Just below the bound of the kernel's offset the round trip does change sums.
	const float from = offsetNegligibleFrom (kAntiDenormalStart);
	EXPECT_NE (addOffset (from / 1024.f, kAntiDenormalStart), from / 1024.f);
}

TEST (AddOffset, BoundOfZeroAndNonFiniteOffsets)
{
	// A zero offset still sends zeros the exact way: -0 + +0 is +0.
	EXPECT_EQ (offsetNegligibleFrom (0.), FLT_TRUE_MIN);
	EXPECT_TRUE (sameBits (addOffset (-0.f, sampleOffset (0.)), 0.f));
	EXPECT_TRUE (std::isnan (offsetNegligibleFrom (NAN)));
	EXPECT_TRUE (std::isnan (offsetNegligibleFrom (INFINITY)));
	EXPECT_TRUE (std::isnan (offsetNegligibleFrom (1e300)));
	// inf - inf: the exact route, NaN.
	EXPECT_TRUE (std::isnan (addOffset (INFINITY, sampleOffset (-INFINITY))));
}

TEST (CrossoverCoeffs, CutoffRunsFrom100To5100Hz)
{
	for (float freq : {0.f, 0.5f, 1.f})
		for (double rate : {44100.0, 96000.0})
		{
			const SectionCoeffs c = crossoverCoeffs (freq, static_cast<float> (44100.0 / rate));
			const double half = std::atan2 (c.b0, c.b0 - c.a1);
			EXPECT_NEAR (2 * half * rate / (2 * kPi), freq * 5000.0 + 100.0, 0.05);
		}
}

TEST (AllpassStep, UnitGainWithHalfTurnAtTheBreakFrequency)
{
	// H(z) = (a - z^-1) / (1 - a z^-1): -1 at DC, +1 at Nyquist, +j at the break.
	const float a = allpassCoeff (0.4f, 1.f);
	const double fb = 22.05 + 110.25 * 0.4;
	const double t = std::tan (kPi * fb / 44100.0);
	EXPECT_NEAR (a, (1 - t) / (1 + t), 1e-7);

	AllpassState s;
	float y = 0.f;
	for (int i = 0; i < 20000; ++i)
		y = allpassStep (a, s, 1.f, 0.);
	EXPECT_NEAR (y, -1.0, 1e-4);

	const std::complex<double> z = std::polar (1.0, 2 * kPi * fb / 44100.0);
	const std::complex<double> H = (double (a) - 1.0 / z) / (1.0 - double (a) / z);
	EXPECT_NEAR (std::abs (H), 1.0, 1e-9);
	EXPECT_NEAR (std::arg (H), kPi / 2, 1e-4);
}

TEST (AllpassStep, StepByHand)
{
	AllpassState s{0.5f, 0.25f};
	// ap = (a h - x1) + a y1 + offset = (0.5 * 2 - 0.5) + 0.5 * 0.25 + 0.125.
	const float y = allpassStep (0.5f, s, 2.f, 0.125);
	EXPECT_EQ (y, 0.75f);
	EXPECT_EQ (s.x1, 2.f);
	EXPECT_EQ (s.y1, 0.75f);
}

TEST (AllpassCoeff, BreakFrequencyIsTheSameAtEveryRate)
{
	for (double rate : {44100.0, 48000.0, 96000.0})
	{
		const float a = allpassCoeff (1.f, static_cast<float> (44100.0 / rate));
		const double t = (1.0 - a) / (1.0 + a);
		EXPECT_NEAR (std::atan (t) * rate / kPi, 22.05 + 110.25, 0.02) << rate;
	}
}

//------------------------------------------------------------------------
TEST (DelayLength, TruncatesTowardZeroModulo65536)
{
	EXPECT_EQ (delayLength (0.f), 0);
	EXPECT_EQ (delayLength (0.999f), 0);
	EXPECT_EQ (delayLength (1.f), 1);
	EXPECT_EQ (delayLength (1549.9f), 1549);
	EXPECT_EQ (delayLength (65535.f), 65535);
	EXPECT_EQ (delayLength (65536.f), 0);
	EXPECT_EQ (delayLength (65537.5f), 1);
	EXPECT_EQ (delayLength (-0.5f), 0);
	EXPECT_EQ (delayLength (-1.f), 65535);
	EXPECT_EQ (delayLength (-2.7f), 65534);
	EXPECT_EQ (delayLength (4294967296.f + 65536.f * 3.f), 0);
	EXPECT_EQ (delayLength (1e30f), 0);
	EXPECT_EQ (delayLength (std::nanf ("")), 0);
}

TEST (SingleTapStep, FirstStepWritesAndReadsSlotOne)
{
	auto s = std::make_unique<SpatialState> ();
	EXPECT_EQ (singleTapStep (delayCursor (*s), 0.75f, 100), 0.75f);
	EXPECT_EQ (s->delayLine1[1], 0.75f);
	EXPECT_EQ (s->readIndex, 1);
	EXPECT_EQ (s->writeIndex, 101);
}

TEST (SingleTapStep, ReturnsTheValueWrittenLengthMinusOneStepsEarlier)
{
	auto s = std::make_unique<SpatialState> ();
	const uint16_t length = 7;
	for (int step = 1; step <= 40; ++step)
	{
		const float d = singleTapStep (delayCursor (*s), static_cast<float> (step), length);
		if (step > length)
		{
			EXPECT_EQ (d, static_cast<float> (step - (length - 1))) << step;
		}
		else if (step > 1)
		{
			EXPECT_EQ (d, 0.f) << step;
		}
	}
}

TEST (SingleTapStep, LengthZeroWrapsRoundTheWholeLine)
{
	auto s = std::make_unique<SpatialState> ();
	s->writeIndex = s->readIndex = 65530; // near the end, so the indices wrap as well
	for (int step = 1; step <= 65536 + 40; ++step)
	{
		const float d = singleTapStep (delayCursor (*s), static_cast<float> (step), 0);
		EXPECT_EQ (s->writeIndex, s->readIndex);
		if (step > 65535)
			ASSERT_EQ (d, static_cast<float> (step - 65535)) << step;
		else
			ASSERT_EQ (d, 0.f) << step;
	}
}

TEST (AmbientStep, TapsHoldTheValuesWrittenSpacingMultiplesEarlier)
{
	auto s = std::make_unique<SpatialState> ();
	const uint16_t f = 5;
	// Indices as a run of this spacing leaves them, near the end so that they wrap.
	s->tapCounter = 65500;
	s->writeIndex = static_cast<uint16_t> (65500 + 4 * f);
	// Line 1 gets n, line 2 gets 1000 + n: taps f-1, 2f-1, 3f-1 and 4f-1 steps back.
	for (int n = 1; n <= 60; ++n)
	{
		const AmbientTaps t = ambientStep (delayCursor (*s), static_cast<float> (n),
		                                   static_cast<float> (1000 + n), f);
		EXPECT_EQ (s->readIndex, static_cast<uint16_t> (65500 + n + 3 * f));
		EXPECT_EQ (s->writeIndex, static_cast<uint16_t> (65500 + n + 4 * f));
		if (n < 4 * f)
			continue;
		const double one1 = n - (f - 1), one2 = n - (2 * f - 1), one3 = n - (3 * f - 1),
		             one4 = n - (4 * f - 1);
		const double ta = 0.5 * (1000 + one1) - 0.25 * one2 - 0.125 * (1000 + one3) + 0.0625 * one4;
		const double tb =
		    0.125 * one3 - (0.25 * (1000 + one2) + 0.5 * one1) + 0.0625 * (1000 + one4);
		EXPECT_NEAR (t.left, ta, 1e-4) << n;
		EXPECT_NEAR (t.right, tb, 1e-4) << n;
	}
}

} // namespace
} // namespace Vst
} // namespace Steinberg
