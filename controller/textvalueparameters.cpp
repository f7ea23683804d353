// Strict text reading of the controller's range and normalised parameters.

#include "controller/textvalueparameters.h"

#include "controller/valuetext.h"

namespace Steinberg
{
namespace Vst
{

//------------------------------------------------------------------------
bool TextRangeParameter::fromString (const TChar* string, ParamValue& normalised) const
{
	// Reads only a number in the form the parameter shows, in its units, such as "50" or "50.00
	// %"; anything else is refused and normalised is left unchanged.
	double plain = 0.;
	if (!scanShownNumber (string, info.units, plain))
		return false;
	// Out-of-range numbers are held to the range, not refused: with a 0 to 100 range, "150"
	// becomes 100 before it is normalised.
	if (plain < getMin ())
		plain = getMin ();
	else if (plain > getMax ())
		plain = getMax ();
	normalised = toNormalized (plain);
	return true;
}

//------------------------------------------------------------------------
bool TextNormalisedParameter::fromString (const TChar* string, ParamValue& normalised) const
{
	// Only a one-step switch also takes "On" and "Off", in any ASCII case and with surrounding
	// white space.
	if (info.stepCount == 1)
	{
		if (textIsWord (string, "On"))
		{
			normalised = 1.;
			return true;
		}
		if (textIsWord (string, "Off"))
		{
			normalised = 0.;
			return true;
		}
	}
	double value = 0.;
	// Unlike the range parameter, this refuses out-of-range numbers instead of holding them: "1.5"
	// returns false.
	if (!scanShownNumber (string, info.units, value) || value < 0. || value > 1.)
		return false;
	normalised = value;
	return true;
}

} // namespace Vst
} // namespace Steinberg
