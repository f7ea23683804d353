// Fuzz target: the processor's setState on arbitrary bytes, then getState.
// Checks that every whole field read is applied (the Bypass integer as 1 when
// positive, else 0) unless it holds no finite number, that the rest keeps its
// previous value, and the result codes.

#include "processor/again.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "tests/fuzz/fuzzhost.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// The processor of each run, built in place: it is large (its delay lines), and
// a fresh heap block per run would cost more than the run itself.
alignas (AGain) unsigned char processorStorage[sizeof (AGain)];

constexpr size_t kStateSize = 36;
constexpr size_t kBypassField = 4;

std::vector<uint8_t> saveState (AGain& processor)
{
	Vastor::Fuzz::ByteStream stream;
	processor.getState (&stream);
	return stream.bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
	HostApplication host;
	auto* processor = new (processorStorage) AGain;
	// Every other input exercises the state before initialize.
	if (size % 2 == 0)
		processor->initialize (&host);

	std::vector<uint8_t> before = saveState (*processor);
	VASTOR_FUZZ_CHECK (before.size () == kStateSize);

	// A null stream changes nothing and does not crash.
	processor->setState (nullptr);
	processor->getState (nullptr);
	VASTOR_FUZZ_CHECK (saveState (*processor) == before);

	Vastor::Fuzz::ByteStream stream (data, size);
	tresult result = processor->setState (&stream);
	VASTOR_FUZZ_CHECK (result == (size >= kStateSize ? kResultOk : kResultFalse));

	std::vector<uint8_t> after = saveState (*processor);
	VASTOR_FUZZ_CHECK (after.size () == kStateSize);
	size_t wholeFields = size / 4 < 9 ? size / 4 : 9;
	for (size_t field = 0; field < 9; ++field)
	{
		const uint8_t* expected = &before[field * 4];
		uint8_t bypass[4] = {0, 0, 0, 0};
		if (field < wholeFields)
		{
			float value = 0.f;
			std::memcpy (&value, &data[field * 4], sizeof value); // little-endian machine
			if (field != kBypassField && std::isfinite (value))
				expected = &data[field * 4];
			else if (field == kBypassField)
			{
				int32_t v = static_cast<int32_t> (static_cast<uint32_t> (data[16]) |
				                                  (static_cast<uint32_t> (data[17]) << 8) |
				                                  (static_cast<uint32_t> (data[18]) << 16) |
				                                  (static_cast<uint32_t> (data[19]) << 24));
				bypass[0] = v > 0 ? 1 : 0;
				expected = bypass;
			}
		}
		VASTOR_FUZZ_CHECK (std::memcmp (&after[field * 4], expected, 4) == 0);
	}

	if (size % 2 == 0)
		processor->terminate ();
	processor->~AGain ();
	return 0;
}
