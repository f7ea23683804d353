// QS_Peaking_1b: a stereo second-order allpass whose centre and width come from
// a PeakingParams record and a rate factor, both read through pointers.
#pragma once

#include "kernels/spatialstate.h"

namespace Steinberg
{
namespace Vst
{

// Normalised centre frequency, narrowing of the transition band, and a switch
// (read against 0.5) that keeps the band narrow.
struct PeakingParams
{
	float frequency{0.f};
	float sharpness{0.f};
	float narrowMode{0.f};
};

class QS_Peaking_1b
{
public:
	// The pointers are not owned; they must outlive the filter.
	QS_Peaking_1b (float* leftInput, float* rightInput, PeakingParams* params, float* rate);
	~QS_Peaking_1b ();

	// Addresses of the outputs of the last processSample.
	virtual float* leftOutput ();
	virtual float* rightOutput ();
	// Recomputes the coefficients from the parameter record and the rate; call it
	// before the first processSample and whenever either changes.
	virtual void updateCoefficients ();
	// Filters the current left and right input samples.
	virtual void processSample ();

protected:
	double antiDenormal{kAntiDenormalStart};
	PeakingParams* params;
	float* rate;
	float* leftInput;
	float* rightInput;
	float outLeft{0.f};
	float outRight{0.f};
	SectionState stateLeft;
	SectionState stateRight;
	float negCosTheta{0.f};
	float apCoeff{0.f};
};

} // namespace Vst
} // namespace Steinberg
