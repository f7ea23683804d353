// The test model of the spatial kernels, one sample at a time.

#include "tests/kernels/spatialreference.h"

#include <math.h>

namespace Vastor
{
namespace Test
{
namespace
{

const double kPiValue = 3.141592653589793;

// Turns a length in samples into a delay-line offset: truncate toward zero, then keep the low 16
// bits, so negatives wrap round the line. For example, 380.7 gives 380, -1.f gives 65,535 (one
// slot back) and 70,000 gives 4,464.
unsigned wrapped (float samples)
{
	// Every float from 2^63 on is a multiple of 65,536; infinities and NaN give no length.
	if (!(fabsf (samples) < 0x1p63f))
		return 0;
	const long long whole = static_cast<long long> (samples); // truncates toward zero
	return static_cast<unsigned> (whole & 0xFFFF);
}

} // namespace

// Both lines have 65,536 slots, so every index masked with 0xFFFF is in range.
ReferenceKernel::ReferenceKernel ()
: line1 (65536, 0.f)
, line2 (65536, 0.f)
{
}

// st holds x1 x2 y1 y2. With the coefficients block sets (b2 = a2 = 0), y = gain * (b0 x + b1 x1 -
// a1 y1) + offset. The tests compare bits, so the order of these float steps must stay as it is.
float ReferenceKernel::lowpass (float* st, float x)
{
	const float* c = lowpassCoeffs;
	float acc = c[1] * st[0];
	acc = acc + c[0] * x;
	acc = acc + c[2] * st[1];
	acc = acc - c[3] * st[2];
	acc = acc - c[4] * st[3];
	acc = acc * c[5];
	const float y = (float)(acc + offset);
	// The state shifts only after y is formed, so y uses the previous sample's x1 and y1.
	st[1] = st[0];
	st[0] = x;
	st[3] = st[2];
	st[2] = y;
	return y;
}

float ReferenceKernel::allpass (float h)
{
	float acc = allpassK * h;
	acc = acc - allpassIn;
	acc = acc + allpassK * allpassOut;
	const float y = (float)(acc + offset);
	allpassIn = h;
	allpassOut = y;
	return y;
}

// Writes at the old writeAt before moving on. A sample written at step s + 1 sits at readAt(s) +
// length, so length 1 reads its own write and length 2 reads the previous step's write.
float ReferenceKernel::tapOne (float u, float lengthInSamples)
{
	line1[writeAt] = u;
	readAt = (readAt + 1) & 0xFFFF;
	writeAt = (readAt + wrapped (lengthInSamples)) & 0xFFFF;
	return line1[readAt];
}

// Taps at b, b+f, b+2f and b+3f. For example, tapBase 100 and f 609 give b 101, t1 710, t2 1319,
// t3 1928, and writeAt 2537 for the next step. readAt and writeAt are the same fields tapOne uses.
void ReferenceKernel::tapFour (float u1, float u2, float spacingInSamples, float& ta, float& tb)
{
	line1[writeAt] = u1;
	line2[writeAt] = u2;
	tapBase = (tapBase + 1) & 0xFFFF;
	const unsigned f = wrapped (spacingInSamples);
	const unsigned b = tapBase;
	const unsigned t1 = (b + f) & 0xFFFF;
	const unsigned t2 = (t1 + f) & 0xFFFF;
	const unsigned t3 = (t2 + f) & 0xFFFF;
	readAt = t3;
	writeAt = (t3 + f) & 0xFFFF;
	ta = 0.5f * line2[t3];
	ta = ta - 0.25f * line1[t2];
	ta = ta - 0.125f * line2[t1];
	ta = ta + 0.0625f * line1[b];
	// Grouping the two products before the subtraction sets the rounding of tb.
	const float inner = 0.25f * line2[t2] + 0.5f * line1[t3];
	tb = 0.125f * line1[t1] - inner;
	tb = tb + 0.0625f * line2[b];
}

void ReferenceKernel::block (const ReferenceParams& p, const std::vector<double>& inLeft,
                             const std::vector<double>& inRight, std::vector<float>& outLeft,
                             std::vector<float>& outRight, bool wide, bool mono)
{
	// Coefficients for this block.
	double angle = 2.0 * kPiValue;
	// Each float factor is widened, then multiplied in double. For example, freq 0.2 at rate scale
	// 1 gives 2 pi * 1100 / 44100, about 0.1567 rad.
	angle = angle * (double)(p.freq * 5000.f + 100.f);
	angle = angle * (double)p.rateScale;
	angle = angle * (double)(1.f / 44100.f);
	// The cutoff never goes past 0.47 of the sample rate.
	if (angle > 2.0 * kPiValue * (double)0.47f)
		angle = 2.0 * kPiValue * (double)0.47f;
	const float omega = (float)angle;
	const float sn = sinf (omega / 2.f);
	const float cs = cosf (omega / 2.f);
	// b0 = b1 = sin(w/2), a1 = sin - cos and gain 1/(cos + sin). At DC this gives y = x, a gain of
	// one.
	lowpassCoeffs[0] = sn;
	lowpassCoeffs[1] = sn;
	lowpassCoeffs[2] = 0.f;
	lowpassCoeffs[3] = sn - cs;
	lowpassCoeffs[4] = 0.f;
	lowpassCoeffs[5] = 1.f / (cs + sn);

	float apArg = (p.widen * 0.0025f + 0.0005f) * p.rateScale;
	// Nor does the allpass break.
	if (apArg > 0.47f)
		apArg = 0.47f;
	// Clamping apArg at 0.47 keeps tan(pi * apArg) finite. The default widen of 0.2 gives apArg
	// 0.001 and K of about 0.9937.
	const float apT = tanf ((float)(kPiValue * (double)apArg));
	allpassK = (1.f - apT) / (1.f + apT);

	double inSumPeak = 0, inDiffPeak = 0, outSumPeak = 0, outDiffPeak = 0;
	int inSign = 1, outSign = 1;
	// A and B outlive each sample, so a mode outside 0..10 repeats the last results of this block,
	// or zeros at its start.
	float A = 0.f, B = 0.f;

	const size_t n = inLeft.size ();
	outLeft.assign (n, 0.f);
	outRight.assign (n, 0.f);
	for (size_t i = 0; i < n; ++i)
	{
		// offset flips sign before each sample, and its sign carries across blocks.
		offset = -offset;
		const double lIn = inLeft[i];
		const double rIn = mono ? inLeft[i] : inRight[i];
		const float L = (float)lIn;
		const float R = (float)rIn;

		// focus 0 keeps M at 1, which makes dry zero. focus 1 gives M = cMinusOne, a tiny negative
		// value.
		float M = 1.f;
		if (p.dynamic > 0.5f)
		{
			const float cMinusOne = 0.99999201f - 1.f;
			M = cMinusOne * p.focus + (1.f - p.focus);
		}

		int mode = -1;
		if (useForcedMode)
			mode = forcedMode;
		else
		{
			// The cast truncates toward zero, so 3.5 gives 3 and -0.5 gives 0. A NaN fails both
			// tests and leaves mode at -1.
			const float scaled = p.mode * 10.f;
			if (scaled > -1.f && scaled < 11.f)
				mode = (int)scaled;
		}

		const float m = wide ? (float)((lIn + rIn) * 0.5) : (L + R) * 0.5f;

		if (mode >= 0 && mode <= 6)
		{
			float g = 0.f;
			if (mode == 3 || mode == 4)
			{
				double inc = (double)p.color * (double)0.0012566370f;
				inc = inc + (double)0.00005f;
				inc = inc * (double)p.rateScale;
				// An increment of a turn or more is taken modulo a turn.
				if (inc >= 2.0 * kPiValue)
					inc = fmod (inc, 2.0 * kPiValue);
				// After the fmod, the step is less than a turn, and a single subtraction wraps the
				// phase.
				phase = phase + (float)inc;
				if ((double)phase >= 2.0 * kPiValue)
					phase = (float)((double)phase - 2.0 * kPiValue);
				const float depth = M * p.widen * 0.3f;
				g = 1.f - sinf (phase) * depth;
			}
			const float y = lowpass (lowA, m);
			const float h = m - y;
			const float dry = (1.f - M) * m;
			if (mode == 0)
			{
				const float d = tapOne (h, (p.color * 1500.f + 50.f) * p.lengthScale);
				const float k = M * p.widen;
				A = m + k * d;
				B = m - k * d;
			}
			else if (mode == 1)
			{
				const float ap = allpass (h);
				// The tap's result is unused, but the write and index moves still advance the line
				// and its indices.
				tapOne (h, (p.color * 2900.f + 200.f) * p.lengthScale);
				A = (ap + y) * M + dry;
				B = m;
			}
			else if (mode == 2)
			{
				const float k = M * p.widen;
				A = k * y + (1.f - k) * m;
				B = k * h + (1.f - k) * m;
			}
			else if (mode == 3 || mode == 4)
			{
				// g2 = 2 - g, so in modes 3 and 4 the two weights always sum to 2.
				const float g2 = (1.f - g * 0.5f) * 2.f;
				if (mode == 3)
				{
					A = (g * h + y) * M + dry;
					B = (g2 * h + y) * M + dry;
				}
				else
				{
					A = (g * y + h) * M + dry;
					B = (g2 * y + h) * M + dry;
				}
			}
			else if (mode == 5)
			{
				const float d = tapOne (h, (p.widen * 2900.f + 1.f) * p.lengthScale);
				A = (y + d) * M + dry;
				B = m;
			}
			else
			{
				float ta, tb;
				tapFour (h, h, (p.color * 800.f + 400.f) * p.lengthScale, ta, tb);
				const float k = M * p.widen;
				A = m + k * ta;
				B = m + k * tb;
			}
		}
		else if (mode >= 7 && mode <= 10)
		{
			const float yL = lowpass (lowA, L);
			const float hL = L - yL;
			const float dry = (1.f - M) * L;
			if (mode == 7 || mode == 9)
			{
				const float yR = lowpass (lowB, R);
				const float hR = R - yR;
				if (mode == 7)
				{
					tapOne (hL, (p.color * 2900.f + 200.f) * p.lengthScale);
					const float k = 1.f - 2.f * M * p.widen;
					A = L + k * hR;
					B = R + k * hL;
				}
				else
				{
					float ta, tb;
					tapFour (hL, hR, (p.color * 800.f + 400.f) * p.lengthScale, ta, tb);
					const float k = M * p.widen;
					A = L + k * ta;
					B = R + k * tb;
				}
			}
			else if (mode == 8)
			{
				const float d = tapOne (hL, (p.widen * 2900.f + 1.f) * p.lengthScale);
				A = (yL + d) * M + dry;
				B = R;
			}
			else
			{
				const float ap = allpass (hL);
				tapOne (hL, (p.color * 2900.f + 200.f) * p.lengthScale);
				A = (ap + yL) * M + dry;
				B = R;
			}
		}

		float left = A, right = B;
		if (p.checkMono >= 0.5f)
		{
			left = A * 0.5f + B * 0.5f;
			right = left;
		}
		outLeft[i] = mono ? right : left;
		outRight[i] = right;

		// Meters: peaks of magnitudes and the sign of the latest difference.
		const float sIn = wide ? (float)(lIn + rIn) : L + R;
		const float dIn = wide ? (float)(lIn - rIn) : L - R;
		// Only the last sample's sign survives. A NaN difference fails >= 0, gives -1, and never
		// raises a peak; an infinity does raise one.
		inSign = dIn >= 0.f ? 1 : -1;
		if (fabsf (sIn) > inSumPeak)
			inSumPeak = fabsf (sIn);
		if (fabsf (dIn) > inDiffPeak)
			inDiffPeak = fabsf (dIn);
		const float sOut = A + B;
		const float dOut = A - B;
		outSign = dOut >= 0.f ? 1 : -1;
		if (fabsf (sOut) > outSumPeak)
			outSumPeak = fabsf (sOut);
		if (fabsf (dOut) > outDiffPeak)
			outDiffPeak = fabsf (dOut);
	}

	const float floorLevel = 0.0001f;
	// A peak of 1 maps to 1 and a peak of 0.01 maps to 0.5.
	meters[0] = inSumPeak > floorLevel ? log10f ((float)inSumPeak) * 0.25f + 1.f : 0.f;
	const float side = (float)inDiffPeak;
	const float dB = side > floorLevel ? 20.f * log10f (side) : -80.f;
	// A side peak of 1 (0 dB) maps to 1.0, and the floor of -80 dB maps to 0.5.
	meters[1] = inSign > 0 ? 0.5f + (dB + 80.f) * 0.00625f : 0.5f - (dB + 80.f) * 0.00625f;
	meters[2] = outSumPeak > floorLevel ? log10f ((float)outSumPeak) * 0.25f + 1.f : 0.f;
	const float t = 2.f * (float)outDiffPeak;
	if (!(t > floorLevel))
		meters[3] = 0.5f;
	else
	{
		// The two forms are equal in exact arithmetic, since 20 * 0.00625 = 0.125 and 80 * 0.00625
		// = 0.5, but they round differently.
		const float part =
		    wide ? (20.f * log10f (t) + 80.f) * 0.00625f : 0.125f * log10f (t) + 0.5f;
		meters[3] = outSign > 0 ? 0.5f + part : 0.5f - part;
	}
}

} // namespace Test
} // namespace Vastor
