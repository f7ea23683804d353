// QS_Peaking_1b: coefficients and the per-sample allpass step.

#include "kernels/qs_peaking_1b.h"

#include "kernels/spatialfilters.h"

#include <cmath>

namespace Steinberg
{
namespace Vst
{
namespace
{

// One channel through H(z) = (a + e z^-1 + z^-2) / (1 + e z^-1 + a z^-2).
// The two product sums are single precision; they meet x2 and the offset in double.
inline float peakingStep (SectionState& s, float x, float a, float e, double antiDenormal)
{
	const float feedForward = a * x + e * s.x1;
	const float feedBack = a * s.y2 + e * s.y1;
	const float y = static_cast<float> (static_cast<double> (feedForward) +
	                                    (static_cast<double> (s.x2) + antiDenormal) -
	                                    static_cast<double> (feedBack));
	s.x2 = s.x1;
	s.x1 = x;
	s.y2 = s.y1;
	s.y1 = y;
	return y;
}

} // namespace

QS_Peaking_1b::QS_Peaking_1b (float* left, float* right, PeakingParams* peakingParams,
                              float* rateFactor)
: params (peakingParams)
, rate (rateFactor)
, leftInput (left)
, rightInput (right)
{
}

QS_Peaking_1b::~QS_Peaking_1b () = default;

float* QS_Peaking_1b::leftOutput ()
{
	return &outLeft;
}

float* QS_Peaking_1b::rightOutput ()
{
	return &outRight;
}

void QS_Peaking_1b::updateCoefficients ()
{
	const float x = params->frequency;
	const float w = params->sharpness;
	const float r = *rate;

	const float theta = static_cast<float> (kSpatialPi * ((x * 0.899f + 0.001f) * r));
	negCosTheta = -std::cos (theta);

	float t = std::tan ((0.45f - w * 0.435f) * r * x);
	if (params->narrowMode < 0.5f)
		t = t * 6.f;
	apCoeff = (1.f - t) / (t + 1.f);
}

void QS_Peaking_1b::processSample ()
{
	antiDenormal = -antiDenormal;
	const float e = (apCoeff + 1.f) * negCosTheta;
	outLeft = peakingStep (stateLeft, *leftInput, apCoeff, e, antiDenormal);
	outRight = peakingStep (stateRight, *rightInput, apCoeff, e, antiDenormal);
}

} // namespace Vst
} // namespace Steinberg
