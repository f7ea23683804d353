// Fuzz target: text that a host passes on from a user, as the controller turns it
// into values: getParamValueByString for every parameter and GainParameter's
// fromString, on arbitrary UTF-16 units (lone surrogates, words the scan reads as
// numbers, overflowing numbers). Checks that nothing throws, that a value, when one
// is given, is a normalised value from 0 to 1 that is no -0, and that a refusal
// leaves the output untouched. A text of 128 units or more is also handed over as
// 128 units without a terminator, in a buffer of exactly that size, so that a read
// past them is caught.
//
// Input: the text as little-endian UTF-16 units, up to the first zero unit.

#include "controller/againcontroller.h"
#include "controller/gainparameter.h"
#include "tests/fuzz/fuzzhost.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
	static AGainController* controller = []
	{
		auto* c = new AGainController;
		c->initialize (nullptr);
		return c;
	}();
	static GainParameter* gain = new GainParameter (0, 1);

	std::u16string text;
	for (size_t i = 0; i + 1 < size && text.size () < 300; i += 2)
	{
		const char16_t unit = static_cast<char16_t> (data[i] | (data[i + 1] << 8));
		if (unit == 0)
			break;
		text.push_back (unit);
	}
	auto check = [] (TChar* string)
	{
		constexpr ParamValue kUntouched = -7.;
		auto taken = [] (ParamValue value)
		{ return value >= 0. && value <= 1. && !(value == 0. && std::signbit (value)); };
		for (int32 index = 0; index < controller->getParameterCount (); ++index)
		{
			ParameterInfo info{};
			VASTOR_FUZZ_CHECK (controller->getParameterInfo (index, info) == kResultOk);
			ParamValue value = kUntouched;
			if (controller->getParamValueByString (info.id, string, value) == kResultTrue)
				VASTOR_FUZZ_CHECK (taken (value));
			else
				VASTOR_FUZZ_CHECK (value == kUntouched);
		}

		ParamValue value = kUntouched;
		if (gain->fromString (string, value))
			VASTOR_FUZZ_CHECK (taken (value));
		else
			VASTOR_FUZZ_CHECK (value == kUntouched);
	};

	check (reinterpret_cast<TChar*> (text.data ()));
	if (text.size () >= 128)
	{
		std::vector<TChar> unterminated (text.begin (), text.begin () + 128);
		check (unterminated.data ());
	}
	return 0;
}
