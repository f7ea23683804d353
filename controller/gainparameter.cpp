// GainParameter: decibel display and parsing of a linear gain.

#include "controller/gainparameter.h"

#include "controller/valuetext.h"

#include "pluginterfaces/base/ustring.h"

#include <cmath>
#include <cstdio>

namespace Steinberg
{
namespace Vst
{

//------------------------------------------------------------------------
GainParameter::GainParameter (int32 flags, int32 id)
: Parameter (USTRING ("Gain"), id, USTRING ("dB"), 0.5, 0, flags, kRootUnitId, nullptr)
{
	// A new gain stands at 0 dB while its default stays at 0.5.
	setNormalized (1.);
}

//------------------------------------------------------------------------
void GainParameter::toString (ParamValue normValue, String128 string) const
{
	char text[32];
	if (normValue > 0.0001)
	{
		const float decibels = 20.f * log10f (static_cast<float> (normValue));
		snprintf (text, sizeof (text), "%.2f", static_cast<double> (decibels));
	}
	else
		snprintf (text, sizeof (text), "-oo");

	UString (string, str16BufferSize (String128)).fromAscii (text);
}

//------------------------------------------------------------------------
bool GainParameter::fromString (const TChar* string, ParamValue& normValue) const
{
	// Only a number in the form shown, optionally with "dB"; the text is read up to 128 units.
	double decibels = 0.;
	if (!scanShownNumber (string, info.units, decibels))
		return false;

	// The gain never exceeds 0 dB: a positive number reads as its negative.
	if (decibels > 0.)
		decibels = -decibels;
	// Far below the smallest gain a float holds; keeps the number within the float range.
	if (decibels < -1000.)
		decibels = -1000.;

	// 10^(x/20) as exp(x * ln(10)/20), in single precision.
	normValue = static_cast<ParamValue> (expf (static_cast<float> (decibels) * 0.115129255f));
	return true;
}

} // namespace Vst
} // namespace Steinberg
