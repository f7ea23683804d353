// Fuzz target: the controller's notify (its IConnectionPoint) with arbitrary
// messages: any message ID (none at all included), any number of attributes of
// any type under any name, "Text" of any length and any UTF-16 units, lone
// surrogates included. Checks that nothing throws and the result codes: a null
// message is an invalid argument, a "TextMessage" with a string "Text" is taken
// (malformed text arrives empty), the rest refused.
//
// Input: as tests/fuzz/fuzzmessage.h reads it, up to four messages.

#include "controller/againcontroller.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "tests/fuzz/fuzzhost.h"
#include "tests/fuzz/fuzzmessage.h"
#include "tests/fuzz/fuzzreader.h"

#include <cstdint>

using namespace Steinberg;
using namespace Steinberg::Vst;
using Vastor::Fuzz::FuzzReader;
using Vastor::Fuzz::Message;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
	FuzzReader in (data, size);
	HostApplication host;
	auto* controller = new AGainController;
	controller->initialize (&host);
	IConnectionPoint* point = controller;

	for (int round = 0; round < 4 && !in.empty (); ++round)
	{
		Message message;
		if (!Vastor::Fuzz::readMessage (in, message))
		{
			VASTOR_FUZZ_CHECK (point->notify (nullptr) == kInvalidArgument);
			continue;
		}
		const tresult expected = Vastor::Fuzz::isTextMessage (message) ? kResultOk : kResultFalse;
		VASTOR_FUZZ_CHECK (point->notify (&message) == expected);
	}

	controller->terminate ();
	controller->release ();
	return 0;
}
