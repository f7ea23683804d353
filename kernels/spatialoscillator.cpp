// The C library's single-precision sine, four phases at a time.
//
// On x86-64 Linux the library's sinf (the variant it picks on processors with
// FMA and AVX2) widens the phase to double precision, takes the nearest
// multiple n of pi/2 off it, evaluates a short polynomial of the remainder in
// double precision with fused multiply-adds, and rounds the result to single
// precision once. The lanes below perform those same double-precision operations, in
// the same order and with the same constants, in the four lanes of an AVX
// register, so each lane rounds the same double to the same float. The phases
// the library treats apart (below 2^-12, where the sine is the phase itself,
// and from 120 on, or not finite) are returned as the phase or handed to the
// library.
//
// Whether the library in this process computes the sine that way is not taken
// on trust: when the module loads, the lanes are compared with the library on
// 65,547 probe phases, among them phases where that evaluation is a float step
// away from the correctly rounded sine, and are used only if every one gives
// the library's bits. That is a guard on the sampled phases, not a proof for
// the others; the proof that every phase the oscillator reaches (all of
// [0, 2 pi)) gives the library's bits is the exhaustive kernel test, and it
// holds for the library of the machine that runs the test suite.
//
// Without lanes (VASTOR_SIMD off, or a target without SSE2) every phase goes
// to the library.

#include "kernels/spatialoscillator.h"
#include "kernels/spatiallanes.h"
#include "kernels/spatialsinelanes.h"

#include <cmath>
#include <cstring>

namespace Steinberg
{
namespace Vst
{
namespace
{

#if VASTOR_SSE_LANES

// 2/pi scaled by 2^24, so that truncating phase * kHalfPiInverse to an integer
// keeps 24 fraction bits of the quadrant number; and pi/2.
constexpr double kHalfPiInverse = 0x1.45f306dc9c883p+23;
constexpr double kHalfPi = 0x1.921fb54442d18p+0;

// The remainder's polynomials: sine (odd) and cosine (even) coefficients.
constexpr double kS1 = -0x1.555545995a603p-3;
constexpr double kS2 = 0x1.1107605230bc4p-7;
constexpr double kS3 = -0x1.994eb3774cf24p-13;
constexpr double kC0 = 1.;
constexpr double kC1 = -0x1.ffffffd0c621cp-2;
constexpr double kC2 = 0x1.55553e1068f19p-5;
constexpr double kC3 = -0x1.6c087e89a359dp-10;
constexpr double kC4 = 0x1.99343027bf8c3p-16;

// Magnitudes (as float bits) the polynomial route covers: [2^-12, 120).
constexpr int32_t kPolynomialFrom = 0x39800000;
constexpr int32_t kLibraryFrom = 0x42f00000;

#define VASTOR_LANES __attribute__ ((target ("avx2,fma")))

// The library's double-precision evaluation for four phases x in the
// polynomial range; see the note at the top.
VASTOR_LANES inline __m256d sinePolynomial (__m256d x)
{
	// Nearest quadrant number n, from the truncated scaled product with its 24
	// fraction bits rounded off, and the remainder x - n pi/2 in one rounding.
	const __m128i scaled = _mm256_cvttpd_epi32 (_mm256_mul_pd (x, _mm256_set1_pd (kHalfPiInverse)));
	const __m128i n = _mm_srai_epi32 (_mm_add_epi32 (scaled, _mm_set1_epi32 (0x800000)), 24);
	const __m256d r = _mm256_fnmadd_pd (_mm256_cvtepi32_pd (n), _mm256_set1_pd (kHalfPi), x);
	const __m256d r2 = _mm256_mul_pd (r, r);

	const __m256d sine =
	    _mm256_fmadd_pd (_mm256_fmadd_pd (r2, _mm256_set1_pd (kS3), _mm256_set1_pd (kS2)),
	                     _mm256_mul_pd (r2, _mm256_mul_pd (r2, r)),
	                     _mm256_fmadd_pd (_mm256_mul_pd (r2, r), _mm256_set1_pd (kS1), r));

	const __m256d r4 = _mm256_mul_pd (r2, r2);
	const __m256d cosine = _mm256_fmadd_pd (
	    _mm256_fmadd_pd (r2, _mm256_set1_pd (kC4), _mm256_set1_pd (kC3)), _mm256_mul_pd (r2, r4),
	    _mm256_fmadd_pd (r4, _mm256_set1_pd (kC2),
	                     _mm256_fmadd_pd (r2, _mm256_set1_pd (kC1), _mm256_set1_pd (kC0))));

	// Odd quadrants take the cosine; quadrants 2 and 3 negate. The library
	// negates the remainder (sine) or the coefficients (cosine) instead, which
	// negates every rounded step exactly, as rounding to nearest is symmetric.
	const __m256i n64 = _mm256_cvtepi32_epi64 (n);
	const __m256d odd = _mm256_castsi256_pd (_mm256_slli_epi64 (n64, 63));
	const __m256d negate = _mm256_castsi256_pd (_mm256_slli_epi64 (_mm256_srli_epi64 (n64, 1), 63));
	return _mm256_xor_pd (_mm256_blendv_pd (sine, cosine, odd), negate);
}

// The sines of the four phases y, to out[0..3].
VASTOR_LANES inline void sineGroup (__m128 y, float* out)
{
	const __m128i magnitude = _mm_and_si128 (_mm_castps_si128 (y), _mm_set1_epi32 (0x7fffffff));
	if (_mm_movemask_epi8 (_mm_cmpgt_epi32 (magnitude, _mm_set1_epi32 (kLibraryFrom - 1))))
	{
		float phases[4];
		_mm_storeu_ps (phases, y);
		for (int32_t k = 0; k < 4; ++k)
			out[k] = std::sin (phases[k]);
		return;
	}
	const __m128 polynomial = _mm256_cvtpd_ps (sinePolynomial (_mm256_cvtps_pd (y)));
	const __m128i tiny = _mm_cmplt_epi32 (magnitude, _mm_set1_epi32 (kPolynomialFrom));
	_mm_storeu_ps (out, _mm_blendv_ps (polynomial, y, _mm_castsi128_ps (tiny)));
}

VASTOR_LANES void sineLanesAvx (const float* phase, float* out, int32_t n)
{
	int32_t i = 0;
	for (; i + 4 <= n; i += 4)
		sineGroup (_mm_loadu_ps (phase + i), out + i);
	for (; i < n; ++i)
		out[i] = std::sin (phase[i]);
}

#undef VASTOR_LANES

bool processorHasLanes ()
{
	__builtin_cpu_init ();
	return __builtin_cpu_supports ("fma") && __builtin_cpu_supports ("avx2");
}

#else

bool processorHasLanes ()
{
	return false;
}

#endif

// Phases where the evaluation above differs from the correctly rounded sine by
// a float step, in both polynomials and several quadrants; a library that
// rounds differently gives other bits here.
constexpr float kTellingPhases[] = {
    0x1.bd7f4ep-4f, 0x1.c07f92p-2f, 0x1.8f710ap-1f, 0x1.ccd83cp-1f, 0x1.cd17aep-1f, 0x1.40048p+1f,
    0x1.403eeap+1f, 0x1.a58ee2p+1f, 0x1.002f32p+2f, 0x1.004beep+2f, 0x1.7523fp+2f,
};

// Probe phases spread evenly over the float bit patterns from below the
// polynomial range to past its end, both signs: every route and its boundaries.
constexpr int32_t kSpreadProbes = 65536;

bool lanesMatchOn (const float* phases, int32_t n, float (*librarySine) (float))
{
	float lanes[64];
	for (int32_t start = 0; start < n; start += 64)
	{
		const int32_t count = n - start < 64 ? n - start : 64;
		sineLanes (phases + start, lanes, count);
		for (int32_t i = 0; i < count; ++i)
		{
			const float expected = librarySine (phases[start + i]);
			if (std::memcmp (&expected, &lanes[i], sizeof (float)) != 0)
				return false;
		}
	}
	return true;
}

float probeSpread (int32_t i)
{
	constexpr uint32_t first = 0x39000000; // below the polynomial range
	constexpr uint32_t last = 0x43000000;  // past its end (128)
	const uint32_t bits =
	    first + static_cast<uint32_t> ((uint64_t (last - first) * uint32_t (i / 2)) /
	                                   uint32_t (kSpreadProbes / 2));
	float phase;
	std::memcpy (&phase, &bits, sizeof phase);
	return i % 2 ? -phase : phase;
}

float librarySine (float x)
{
	// Keeps the compiler from evaluating the sine of a known probe phase itself,
	// correctly rounded, in place of the library.
	volatile float opaque = x;
	return std::sin (static_cast<float> (opaque));
}

} // namespace

const bool gSineLanesInUse = sineLanesMatch (librarySine);

//------------------------------------------------------------------------
bool sineLanesMatch (float (*librarySine) (float))
{
	if (!processorHasLanes ())
		return false;
	if (!lanesMatchOn (kTellingPhases, sizeof (kTellingPhases) / sizeof (float), librarySine))
		return false;
	float spread[64];
	for (int32_t start = 0; start < kSpreadProbes; start += 64)
	{
		for (int32_t i = 0; i < 64; ++i)
			spread[i] = probeSpread (start + i);
		if (!lanesMatchOn (spread, 64, librarySine))
			return false;
	}
	return true;
}

void sinesOfPhases (const float* phase, float* sines, int32_t n)
{
#if VASTOR_SSE_LANES
	if (gSineLanesInUse)
	{
		sineLanesAvx (phase, sines, n);
		return;
	}
#endif
	for (int32_t i = 0; i < n; ++i)
		sines[i] = std::sin (phase[i]);
}

void sineLanes (const float* phase, float* out, int32_t n)
{
#if VASTOR_SSE_LANES
	if (processorHasLanes ())
	{
		sineLanesAvx (phase, out, n);
		return;
	}
#endif
	for (int32_t i = 0; i < n; ++i)
		out[i] = std::sin (phase[i]);
}

} // namespace Vst
} // namespace Steinberg
