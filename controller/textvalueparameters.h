// The controller's parameter classes that read typed text strictly: only a value in
// the form the parameter shows, never a normalised value outside 0..1.
#pragma once

#include "public.sdk/source/vst/vstparameters.h"

namespace Steinberg
{
namespace Vst
{

// A continuous range parameter that reads a plain number in its range's units ("50",
// "50.00 %"), held to the range, as the parameter shows it.
class TextRangeParameter : public RangeParameter
{
public:
	using RangeParameter::RangeParameter;

	bool fromString (const TChar* string, ParamValue& valueNormalized) const SMTG_OVERRIDE;

	OBJ_METHODS (TextRangeParameter, RangeParameter)
};

// A parameter shown by its normalised value: a switch (one step) reads "On" and "Off"
// as it shows them, and every one reads a number from 0 to 1; anything else is refused.
class TextNormalisedParameter : public Parameter
{
public:
	using Parameter::Parameter;

	bool fromString (const TChar* string, ParamValue& valueNormalized) const SMTG_OVERRIDE;

	OBJ_METHODS (TextNormalisedParameter, Parameter)
};

} // namespace Vst
} // namespace Steinberg
