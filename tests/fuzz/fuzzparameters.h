// Checks on the parameters an edit controller publishes, for the fuzz targets that
// change them: every parameter holds a finite value, and its display text (and that
// of any other value asked about) can be had without a throw.
#pragma once

#include "tests/fuzz/fuzzhost.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <cmath>
#include <cstddef>

namespace Vastor
{
namespace Fuzz
{

// For every parameter of controller: its value is finite and shows as text, and so does
// each finite value of alsoAsk[0..askCount), while a non-finite one has no text.
inline void checkParametersFiniteAndShown (IEditController& controller,
                                           const float* alsoAsk = nullptr, size_t askCount = 0)
{
	for (int32 index = 0; index < controller.getParameterCount (); ++index)
	{
		ParameterInfo info{};
		VASTOR_FUZZ_CHECK (controller.getParameterInfo (index, info) == kResultOk);
		const double value = controller.getParamNormalized (info.id);
		VASTOR_FUZZ_CHECK (std::isfinite (value));
		String128 text{};
		VASTOR_FUZZ_CHECK (controller.getParamStringByValue (info.id, value, text) == kResultOk);
		for (size_t i = 0; i < askCount; ++i)
		{
			const tresult shown = controller.getParamStringByValue (info.id, alsoAsk[i], text);
			VASTOR_FUZZ_CHECK (shown == (std::isfinite (alsoAsk[i]) ? kResultOk : kResultFalse));
		}
	}
}

} // namespace Fuzz
} // namespace Vastor
