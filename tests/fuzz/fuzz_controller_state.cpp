// Fuzz target: the controller's own state, setState on arbitrary bytes, then
// getState into a full stream and into one that takes only part of it. Checks
// the result codes and that the text bytes that arrived replace the start of
// the message text, the rest keeps its old bytes, and a byte order other than
// 0 swaps every unit.

#include "controller/againcontroller.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "tests/fuzz/fuzzhost.h"

#include <cstdint>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

constexpr size_t kStateSize = 257;

std::vector<uint8_t> saveState (AGainController& controller)
{
	Vastor::Fuzz::ByteStream stream;
	controller.getState (&stream);
	return stream.bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
	HostApplication host;
	auto* controller = new AGainController;
	controller->initialize (&host);

	std::vector<uint8_t> before = saveState (*controller);
	VASTOR_FUZZ_CHECK (before.size () == kStateSize);
	VASTOR_FUZZ_CHECK (before[0] == 0);

	Vastor::Fuzz::ByteStream stream (data, size);
	tresult result = controller->setState (&stream);
	VASTOR_FUZZ_CHECK (result == (size >= 2 ? kResultOk : kResultFalse));

	// What the text field must hold now, computed byte by byte.
	std::vector<uint8_t> expected = before;
	if (size >= 2)
	{
		size_t arrived = size - 1 < kStateSize - 1 ? size - 1 : kStateSize - 1;
		for (size_t i = 0; i < arrived; ++i)
			expected[1 + i] = data[1 + i];
		if (data[0] != 0)
		{
			for (size_t i = 1; i + 1 < kStateSize; i += 2)
			{
				uint8_t first = expected[i];
				expected[i] = expected[i + 1];
				expected[i + 1] = first;
			}
		}
	}
	std::vector<uint8_t> after = saveState (*controller);
	VASTOR_FUZZ_CHECK (after == expected);

	// A stream that takes only `limit` bytes: the first byte and at least one
	// text byte make it a success; what it took is the start of the full state.
	size_t limit = (size * 31) % (kStateSize + 2);
	Vastor::Fuzz::ByteStream limited (limit);
	tresult partial = controller->getState (&limited);
	VASTOR_FUZZ_CHECK (partial == (limit >= 2 ? kResultOk : kResultFalse));
	size_t taken = limit < kStateSize ? limit : kStateSize;
	VASTOR_FUZZ_CHECK (limited.bytes.size () == taken);
	for (size_t i = 0; i < taken; ++i)
		VASTOR_FUZZ_CHECK (limited.bytes[i] == after[i]);

	controller->terminate ();
	controller->release ();
	return 0;
}
