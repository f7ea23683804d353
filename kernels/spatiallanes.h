// Four single-precision lanes and the few operations the kernels perform on
// them: in SSE registers where VASTOR_SIMD is on and the target has SSE2, and
// otherwise lane by lane in plain C++. Both give the same bits: every lane
// operation is one IEEE single- or double-precision operation either way.
// This is the only place in the kernels that includes an intrinsics header.
#pragma once

#include <cstdint>
#include <cstring>

#ifndef VASTOR_SIMD
#define VASTOR_SIMD 1
#endif

#if VASTOR_SIMD && defined(__SSE2__)
#define VASTOR_SSE_LANES 1
// Also the AVX2 and FMA intrinsics of the oscillator's sine, which runs only
// where the processor has them (spatialoscillator.cpp).
#include <immintrin.h>
#else
#define VASTOR_SSE_LANES 0
#endif

namespace Steinberg
{
namespace Vst
{

#if VASTOR_SSE_LANES

typedef float FloatLanes __attribute__ ((vector_size (16)));
typedef int32_t IntLanes __attribute__ ((vector_size (16))); // comparisons: -1 true, 0 false

inline FloatLanes magnitude (FloatLanes v)
{
	return (FloatLanes)((IntLanes)v & 0x7fffffff);
}

// Bit k set where lane k of the comparison is true.
inline int laneMask (IntLanes condition)
{
	return _mm_movemask_ps ((__m128)condition);
}

inline FloatLanes loadLanes (const float* p)
{
	return (FloatLanes)_mm_loadu_ps (p);
}

// Lanes 0 and 1 widened to double, offset added, rounded back to single
// precision; lanes 2 and 3 come out zero.
inline FloatLanes addOffsetLanes01 (FloatLanes sum, double offset)
{
	const __m128d wide = _mm_add_pd (_mm_cvtps_pd ((__m128)sum), _mm_set1_pd (offset));
	return (FloatLanes)_mm_cvtpd_ps (wide);
}

// The sums l + r and differences l - r of four samples, each rounded once to
// single precision (for doubles: formed in double precision first).
inline void sumsAndDifferences (const float* l, const float* r, FloatLanes& sum,
                                FloatLanes& difference)
{
	const FloatLanes a = loadLanes (l);
	const FloatLanes b = loadLanes (r);
	sum = a + b;
	difference = a - b;
}
inline void sumsAndDifferences (const double* l, const double* r, FloatLanes& sum,
                                FloatLanes& difference)
{
	const __m128d l0 = _mm_loadu_pd (l);
	const __m128d l1 = _mm_loadu_pd (l + 2);
	const __m128d r0 = _mm_loadu_pd (r);
	const __m128d r1 = _mm_loadu_pd (r + 2);
	sum = (FloatLanes)_mm_movelh_ps (_mm_cvtpd_ps (_mm_add_pd (l0, r0)),
	                                 _mm_cvtpd_ps (_mm_add_pd (l1, r1)));
	difference = (FloatLanes)_mm_movelh_ps (_mm_cvtpd_ps (_mm_sub_pd (l0, r0)),
	                                        _mm_cvtpd_ps (_mm_sub_pd (l1, r1)));
}

// Lane by lane |x| where it is greater than peak, else peak (so a NaN x
// leaves peak as it is): maxps gives its second operand unless the first is greater.
inline FloatLanes peakLanes (FloatLanes peak, FloatLanes x)
{
	return (FloatLanes)_mm_max_ps ((__m128)magnitude (x), (__m128)peak);
}

// True in the lanes where a or b is NaN.
inline IntLanes unorderedLanes (FloatLanes a, FloatLanes b)
{
	return (IntLanes)_mm_cmpunord_ps ((__m128)a, (__m128)b);
}

// True in the lanes where a and b have the same bits.
inline IntLanes sameBitsLanes (FloatLanes a, FloatLanes b)
{
	return (IntLanes)a == (IntLanes)b;
}

// Four doubles rounded to single precision.
inline FloatLanes loadLanes (const double* p)
{
	return (FloatLanes)_mm_movelh_ps (_mm_cvtpd_ps (_mm_loadu_pd (p)),
	                                  _mm_cvtpd_ps (_mm_loadu_pd (p + 2)));
}

// The mid signals (l + r) * 0.5 of four samples, rounded once to single
// precision (for doubles: formed in double precision first).
inline FloatLanes midLanes (const float* l, const float* r)
{
	return (loadLanes (l) + loadLanes (r)) * 0.5f;
}
inline FloatLanes midLanes (const double* l, const double* r)
{
	const __m128d half = _mm_set1_pd (0.5);
	const __m128d m0 = _mm_mul_pd (_mm_add_pd (_mm_loadu_pd (l), _mm_loadu_pd (r)), half);
	const __m128d m1 = _mm_mul_pd (_mm_add_pd (_mm_loadu_pd (l + 2), _mm_loadu_pd (r + 2)), half);
	return (FloatLanes)_mm_movelh_ps (_mm_cvtpd_ps (m0), _mm_cvtpd_ps (m1));
}

inline void storeLanes (float* p, FloatLanes v)
{
	_mm_storeu_ps (p, (__m128)v);
}
// Widened to double, exactly.
inline void storeLanes (double* p, FloatLanes v)
{
	_mm_storeu_pd (p, _mm_cvtps_pd ((__m128)v));
	_mm_storeu_pd (p + 2, _mm_cvtps_pd (_mm_movehl_ps ((__m128)v, (__m128)v)));
}

#else

// The same lanes as plain arrays, with the operators the kernels use.
struct IntLanes
{
	int32_t v[4];
	int32_t operator[] (int k) const { return v[k]; }
};

struct FloatLanes
{
	float v[4];
	float& operator[] (int k) { return v[k]; }
	float operator[] (int k) const { return v[k]; }
};

template <typename F>
inline FloatLanes eachLane (F f)
{
	return {f (0), f (1), f (2), f (3)};
}
template <typename F>
inline IntLanes eachCondition (F f)
{
	return {-int32_t (f (0)), -int32_t (f (1)), -int32_t (f (2)), -int32_t (f (3))};
}

inline FloatLanes operator+ (FloatLanes a, FloatLanes b)
{
	return eachLane ([&] (int k) { return a.v[k] + b.v[k]; });
}
inline FloatLanes operator- (FloatLanes a, FloatLanes b)
{
	return eachLane ([&] (int k) { return a.v[k] - b.v[k]; });
}
inline FloatLanes operator* (FloatLanes a, FloatLanes b)
{
	return eachLane ([&] (int k) { return a.v[k] * b.v[k]; });
}
inline FloatLanes operator- (float a, FloatLanes b)
{
	return eachLane ([&] (int k) { return a - b.v[k]; });
}
inline FloatLanes operator* (float a, FloatLanes b)
{
	return eachLane ([&] (int k) { return a * b.v[k]; });
}
inline FloatLanes operator* (FloatLanes a, float b)
{
	return eachLane ([&] (int k) { return a.v[k] * b; });
}
inline IntLanes operator<= (FloatLanes a, float b)
{
	return eachCondition ([&] (int k) { return a.v[k] <= b; });
}
inline IntLanes operator>= (FloatLanes a, float b)
{
	return eachCondition ([&] (int k) { return a.v[k] >= b; });
}
inline IntLanes operator& (IntLanes a, IntLanes b)
{
	return {{a.v[0] & b.v[0], a.v[1] & b.v[1], a.v[2] & b.v[2], a.v[3] & b.v[3]}};
}
inline IntLanes& operator|= (IntLanes& a, IntLanes b)
{
	for (int k = 0; k < 4; ++k)
		a.v[k] |= b.v[k];
	return a;
}

inline FloatLanes magnitude (FloatLanes a)
{
	return eachLane (
	    [&] (int k)
	    {
		    uint32_t bits;
		    std::memcpy (&bits, &a.v[k], sizeof bits);
		    bits &= 0x7fffffffu;
		    float m;
		    std::memcpy (&m, &bits, sizeof m);
		    return m;
	    });
}

inline int laneMask (IntLanes condition)
{
	int mask = 0;
	for (int k = 0; k < 4; ++k)
		mask |= (condition.v[k] < 0 ? 1 : 0) << k;
	return mask;
}

template <typename Sample>
inline FloatLanes loadLanes (const Sample* p)
{
	return eachLane ([&] (int k) { return static_cast<float> (p[k]); });
}

inline FloatLanes midLanes (const float* l, const float* r)
{
	return eachLane ([&] (int k) { return (l[k] + r[k]) * 0.5f; });
}
inline FloatLanes midLanes (const double* l, const double* r)
{
	return eachLane ([&] (int k) { return static_cast<float> ((l[k] + r[k]) * 0.5); });
}

inline FloatLanes addOffsetLanes01 (FloatLanes sum, double offset)
{
	return {static_cast<float> (static_cast<double> (sum.v[0]) + offset),
	        static_cast<float> (static_cast<double> (sum.v[1]) + offset), 0.f, 0.f};
}

inline void sumsAndDifferences (const float* l, const float* r, FloatLanes& sum,
                                FloatLanes& difference)
{
	sum = eachLane ([&] (int k) { return l[k] + r[k]; });
	difference = eachLane ([&] (int k) { return l[k] - r[k]; });
}
inline void sumsAndDifferences (const double* l, const double* r, FloatLanes& sum,
                                FloatLanes& difference)
{
	sum = eachLane ([&] (int k) { return static_cast<float> (l[k] + r[k]); });
	difference = eachLane ([&] (int k) { return static_cast<float> (l[k] - r[k]); });
}

inline FloatLanes peakLanes (FloatLanes peak, FloatLanes x)
{
	const FloatLanes m = magnitude (x);
	return eachLane ([&] (int k) { return m.v[k] > peak.v[k] ? m.v[k] : peak.v[k]; });
}

inline IntLanes unorderedLanes (FloatLanes a, FloatLanes b)
{
	return eachCondition ([&] (int k) { return a.v[k] != a.v[k] || b.v[k] != b.v[k]; });
}

inline IntLanes sameBitsLanes (FloatLanes a, FloatLanes b)
{
	return eachCondition ([&] (int k)
	                      { return std::memcmp (&a.v[k], &b.v[k], sizeof (float)) == 0; });
}

template <typename Sample>
inline void storeLanes (Sample* p, FloatLanes v)
{
	for (int k = 0; k < 4; ++k)
		p[k] = static_cast<Sample> (v.v[k]);
}

#endif

} // namespace Vst
} // namespace Steinberg
