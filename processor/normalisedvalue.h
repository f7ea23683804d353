// How the processor takes a normalised parameter value from a parameter queue or
// its state stream: one guard where every value enters.
#pragma once

#include <cmath>
#include <limits>

namespace Steinberg
{
namespace Vst
{

// True, with the value held to 0..1 as a float, for any number a float field can
// hold; false for NaN, infinities and magnitudes beyond the float range, which
// are not taken. Values inside 0..1 pass unchanged, so ordinary output keeps its
// bits; a finite value outside the range (a careless host's automation, a damaged
// state) becomes the nearer end instead of driving the kernels out of their range.
inline bool takeNormalisedValue (double value, float& field)
{
	if (!(std::fabs (value) <= static_cast<double> (std::numeric_limits<float>::max ())))
		return false;
	const float single = static_cast<float> (value);
	field = single < 0.f ? 0.f : (single > 1.f ? 1.f : single);
	return true;
}

} // namespace Vst
} // namespace Steinberg
