// Fuzz target: the controller's setComponentState on arbitrary bytes (the
// processor's state as the host hands it over), through a stream whose behaviour
// the bytes after the state choose (bytes per call, a failure part-way). Checks
// the result code, that a state read whole reaches every parameter (clamped to
// 0..1 by the parameter object, the Bypass integer as 1 when not 0) but for fields
// that hold no finite number, that a refused state changes no parameter, and that
// afterwards every parameter holds a finite value whose display text (and that of
// any value the host may ask about) can be had without a throw.

#include "controller/againcontroller.h"
#include "entry/ids.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "tests/fuzz/fuzzhost.h"
#include "tests/fuzz/fuzzparameters.h"
#include "tests/fuzz/fuzzstatestream.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

constexpr ParamID kFieldIds[9] = {kWidenId,   kFreqId,      kColorId, kFocusId, kBypassId,
                                  kDynamicId, kCheckMonoId, kModeId,  kSizeId};

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
	HostApplication host;
	auto* controller = new AGainController;
	controller->initialize (&host);

	// A value that no field sets exactly, so that a refusal shows.
	double before[9];
	for (int i = 0; i < 9; ++i)
	{
		controller->setParamNormalized (kFieldIds[i], 0.375 + i / 1024.);
		before[i] = controller->getParamNormalized (kFieldIds[i]);
	}

	VASTOR_FUZZ_CHECK (controller->setComponentState (nullptr) == kResultFalse);
	for (int i = 0; i < 9; ++i)
		VASTOR_FUZZ_CHECK (controller->getParamNormalized (kFieldIds[i]) == before[i]);

	const auto behaviour = Vastor::Fuzz::behaviourAfterState (data, size, 36);
	auto stream = Steinberg::owned (
	    new Vastor::Test::UnevenStream (std::vector<uint8_t> (data, data + size)));
	behaviour.applyTo (*stream);
	tresult result = controller->setComponentState (stream);
	VASTOR_FUZZ_CHECK (result == (behaviour.readsWhole ? kResultOk : kResultFalse));

	// A refused state changes no parameter.
	size_t wholeFields = behaviour.readsWhole ? 9 : 0;
	for (size_t i = 0; i < 9; ++i)
	{
		double now = controller->getParamNormalized (kFieldIds[i]);
		if (i >= wholeFields)
		{
			VASTOR_FUZZ_CHECK (now == before[i]);
			continue;
		}
		uint32_t bits = static_cast<uint32_t> (data[i * 4]) |
		                (static_cast<uint32_t> (data[i * 4 + 1]) << 8) |
		                (static_cast<uint32_t> (data[i * 4 + 2]) << 16) |
		                (static_cast<uint32_t> (data[i * 4 + 3]) << 24);
		double expected;
		if (kFieldIds[i] == kBypassId)
		{
			expected = bits != 0 ? 1.0 : 0.0;
		}
		else
		{
			float f;
			std::memcpy (&f, &bits, sizeof f);
			expected = std::isfinite (f) ? std::min (1.0, std::max (0.0, double (f))) : before[i];
		}
		VASTOR_FUZZ_CHECK (now == expected);
	}

	// Every parameter, at its own value and at the values of the input's fields, shows as
	// text; the SDK's list parameters would throw on an index outside their entries.
	float asked[9];
	const size_t fieldsGiven = size / 4 < 9 ? size / 4 : 9;
	for (size_t field = 0; field < fieldsGiven; ++field)
		std::memcpy (&asked[field], data + field * 4, sizeof (float));
	Vastor::Fuzz::checkParametersFiniteAndShown (*controller, asked, fieldsGiven);

	controller->terminate ();
	controller->release ();
	return 0;
}
