// Fuzz target: the processor's setState on arbitrary bytes through a stream whose
// behaviour the bytes after the state choose (bytes per call, a failure part-way),
// then getState into a stream that may take fewer bytes. Checks that a state read
// whole applies every field (each float held to 0..1, one that holds no float number
// keeping its value, the Bypass integer as 1 when positive, else 0), that a refused
// state leaves every value unchanged, and the result codes of both.

#include "processor/again.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "tests/fuzz/fuzzhost.h"
#include "tests/fuzz/fuzzstatestream.h"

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

// The little-endian bytes of the float a state field holds once it is taken.
void heldBytes (const uint8_t* field, uint8_t (&out)[4])
{
	float value = 0.f;
	std::memcpy (&value, field, sizeof value); // little-endian machine
	if (value < 0.f)
		value = 0.f;
	else if (value > 1.f)
		value = 1.f;
	std::memcpy (out, &value, sizeof value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
	HostApplication host;
	auto* processor = new (processorStorage) AGain;
	// Every other input exercises the state before initialize.
	if (size % 2 == 0)
		processor->initialize (&host);

	// Values that no field sets exactly, so that a refusal shows.
	processor->fWiden = 0.375f;
	processor->fFocus = 0.625f;
	processor->fMode = 0.125f;
	processor->bBypass = size % 3 == 0;
	std::vector<uint8_t> before = saveState (*processor);
	VASTOR_FUZZ_CHECK (before.size () == kStateSize);

	// A null stream changes nothing and does not crash.
	processor->setState (nullptr);
	processor->getState (nullptr);
	VASTOR_FUZZ_CHECK (saveState (*processor) == before);

	const auto behaviour = Vastor::Fuzz::behaviourAfterState (data, size, kStateSize);
	auto stream = Steinberg::owned (
	    new Vastor::Test::UnevenStream (std::vector<uint8_t> (data, data + size)));
	behaviour.applyTo (*stream);
	tresult result = processor->setState (stream);
	VASTOR_FUZZ_CHECK (result == (behaviour.readsWhole ? kResultOk : kResultFalse));

	std::vector<uint8_t> after = saveState (*processor);
	VASTOR_FUZZ_CHECK (after.size () == kStateSize);
	if (!behaviour.readsWhole)
		VASTOR_FUZZ_CHECK (after == before);
	for (size_t field = 0; behaviour.readsWhole && field < 9; ++field)
	{
		const uint8_t* expected = &before[field * 4];
		uint8_t bytes[4] = {0, 0, 0, 0};
		if (field == kBypassField)
		{
			int32_t v = static_cast<int32_t> (static_cast<uint32_t> (data[16]) |
			                                  (static_cast<uint32_t> (data[17]) << 8) |
			                                  (static_cast<uint32_t> (data[18]) << 16) |
			                                  (static_cast<uint32_t> (data[19]) << 24));
			bytes[0] = v > 0 ? 1 : 0;
			expected = bytes;
		}
		else
		{
			float value = 0.f;
			std::memcpy (&value, &data[field * 4], sizeof value);
			if (std::isfinite (value))
			{
				heldBytes (&data[field * 4], bytes);
				expected = bytes;
			}
		}
		VASTOR_FUZZ_CHECK (std::memcmp (&after[field * 4], expected, 4) == 0);
	}

	// Written into the same kind of stream: the state whole, or a result that says it is not.
	auto target = Steinberg::owned (new Vastor::Test::UnevenStream ());
	behaviour.applyTo (*target);
	tresult written = processor->getState (target);
	VASTOR_FUZZ_CHECK (written == (behaviour.writesWhole ? kResultOk : kResultFalse));
	VASTOR_FUZZ_CHECK (target->bytes.size () <= kStateSize);
	if (!target->bytes.empty ())
		VASTOR_FUZZ_CHECK (
		    std::memcmp (target->bytes.data (), after.data (), target->bytes.size ()) == 0);
	if (behaviour.writesWhole)
		VASTOR_FUZZ_CHECK (target->bytes == after);

	if (size % 2 == 0)
		processor->terminate ();
	processor->~AGain ();
	return 0;
}
