// Fuzz target: the processor's notify with arbitrary messages: any message ID
// (none at all included), any number of attributes of any type under any name,
// "MyData" of any length and content, "Text" of any length. Checks the result
// codes: a null message is an invalid argument, a "BinaryMessage" with a binary
// "MyData" and a "TextMessage" with a string "Text" are taken, the rest refused.
//
// Input: per message, one selector byte (0: null message), the ID, then up to
// four attributes: a name selector, a type byte and the value.

#include "processor/again.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "tests/fuzz/fuzzhost.h"
#include "tests/fuzz/fuzzmessage.h"
#include "tests/fuzz/fuzzreader.h"

#include <cstdint>
#include <new>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;
using Vastor::Fuzz::FuzzReader;
using Vastor::Fuzz::Message;

namespace
{

// The processor of each run, built in place: it is large (its delay lines), and
// a fresh heap block per run would cost more than the run itself.
alignas (AGain) unsigned char processorStorage[sizeof (AGain)];

// The result the processor must give for a message.
tresult expectedResult (Message& message)
{
	const char* id = message.getMessageID ();
	const void* data = nullptr;
	uint32 bytes = 0;
	if (id && std::string (id) == "BinaryMessage" &&
	    message.getAttributes ()->getBinary ("MyData", data, bytes) == kResultOk)
		return kResultOk;
	return Vastor::Fuzz::isTextMessage (message) ? kResultOk : kResultFalse;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
	FuzzReader in (data, size);
	HostApplication host;
	auto* processor = new (processorStorage) AGain;
	processor->initialize (&host);

	for (int round = 0; round < 4 && !in.empty (); ++round)
	{
		Message message;
		if (!Vastor::Fuzz::readMessage (in, message))
		{
			VASTOR_FUZZ_CHECK (processor->notify (nullptr) == kInvalidArgument);
			continue;
		}
		tresult expected = expectedResult (message);
		VASTOR_FUZZ_CHECK (processor->notify (&message) == expected);
	}

	processor->terminate ();
	processor->~AGain ();
	return 0;
}
