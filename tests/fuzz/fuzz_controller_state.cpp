// Fuzz target: the controller's own state, setState on arbitrary bytes through a
// stream whose behaviour the bytes after the state choose (bytes per call, a failure
// part-way that leaves rubbish in the buffer), then getState into the same kind of
// stream, which may take fewer bytes. Checks the result codes; that the text bytes
// that arrived replace the start of the message text, the rest keeps its old bytes,
// and a byte order other than 0 swaps every unit; that a refused state changes
// nothing; and that a message sub-controller's bound text field then shows the text
// as UTF-8 (empty when it is no well-formed UTF-16), while one without a field is
// left alone.

#include "controller/againcontroller.h"
#include "editor/againuimessagecontroller.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "tests/fuzz/fuzzhost.h"
#include "tests/fuzz/fuzzstatestream.h"
#include "vstgui/lib/controls/ctextedit.h"
#include "vstgui/lib/vstguiinit.h"
#include "vstgui/uidescription/uiattributes.h"

#include <cstdint>
#include <string>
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

// The UTF-8 form of the little-endian UTF-16 text in the state's 256 text bytes
// (up to the first zero unit); false when a surrogate is unpaired.
bool toUtf8 (const uint8_t* bytes, std::string& out)
{
	out.clear ();
	for (size_t i = 0; i < 128; ++i)
	{
		uint32_t unit = bytes[2 * i] | (bytes[2 * i + 1] << 8);
		if (unit == 0)
			break;
		uint32_t code = unit;
		if (unit >= 0xD800 && unit <= 0xDBFF)
		{
			uint32_t next = i + 1 < 128 ? (bytes[2 * i + 2] | (bytes[2 * i + 3] << 8)) : 0;
			if (next < 0xDC00 || next > 0xDFFF)
				return false;
			code = 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
			++i;
		}
		else if (unit >= 0xDC00 && unit <= 0xDFFF)
			return false;
		if (code < 0x80)
			out += static_cast<char> (code);
		else if (code < 0x800)
		{
			out += static_cast<char> (0xC0 | (code >> 6));
			out += static_cast<char> (0x80 | (code & 0x3F));
		}
		else if (code < 0x10000)
		{
			out += static_cast<char> (0xE0 | (code >> 12));
			out += static_cast<char> (0x80 | ((code >> 6) & 0x3F));
			out += static_cast<char> (0x80 | (code & 0x3F));
		}
		else
		{
			out += static_cast<char> (0xF0 | (code >> 18));
			out += static_cast<char> (0x80 | ((code >> 12) & 0x3F));
			out += static_cast<char> (0x80 | ((code >> 6) & 0x3F));
			out += static_cast<char> (0x80 | (code & 0x3F));
		}
	}
	return true;
}

} // namespace

// VSTGUI once for the program: the text field needs its default font.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
	VSTGUI::init (nullptr);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
	HostApplication host;
	auto* controller = new AGainController;
	controller->initialize (&host);

	std::vector<uint8_t> before = saveState (*controller);
	VASTOR_FUZZ_CHECK (before.size () == kStateSize);
	VASTOR_FUZZ_CHECK (before[0] == 0);

	// Two message sub-controllers as the editor makes them: one bound to a text
	// field, one without a field.
	auto* bound = static_cast<AGainController::UIMessageController*> (
	    controller->createSubController ("MessageController", nullptr, nullptr));
	auto* unbound = static_cast<AGainController::UIMessageController*> (
	    controller->createSubController ("MessageController", nullptr, nullptr));
	VASTOR_FUZZ_CHECK (bound && unbound);
	auto* field = new VSTGUI::CTextEdit (VSTGUI::CRect (0, 0, 200, 20), nullptr, 0);
	bound->verifyView (field, VSTGUI::UIAttributes (), nullptr);

	const auto behaviour = Vastor::Fuzz::behaviourAfterState (data, size, kStateSize);
	auto stream = Steinberg::owned (
	    new Vastor::Test::UnevenStream (std::vector<uint8_t> (data, data + size)));
	behaviour.applyTo (*stream);
	tresult result = controller->setState (stream);
	// The byte order and at least one text byte make a state; a stream that fails on the way
	// (leaving rubbish in the buffer) changes nothing.
	const bool taken = size >= 2 && behaviour.failAfter >= kStateSize;
	VASTOR_FUZZ_CHECK (result == (taken ? kResultOk : kResultFalse));

	// What the text field must hold now, computed byte by byte.
	std::vector<uint8_t> expected = before;
	if (taken)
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

	if (result == kResultOk)
	{
		std::string shown;
		if (!toUtf8 (&after[1], shown))
			shown.clear ();
		VASTOR_FUZZ_CHECK (field->getText () == VSTGUI::UTF8String (shown));
	}

	// Written into the same kind of stream: the state whole, or a result that says it is not;
	// what it took is the start of the state.
	auto limited = Steinberg::owned (new Vastor::Test::UnevenStream ());
	behaviour.applyTo (*limited);
	tresult written = controller->getState (limited);
	VASTOR_FUZZ_CHECK (written == (behaviour.writesWhole ? kResultOk : kResultFalse));
	VASTOR_FUZZ_CHECK (limited->bytes.size () <= kStateSize);
	for (size_t i = 0; i < limited->bytes.size (); ++i)
		VASTOR_FUZZ_CHECK (limited->bytes[i] == after[i]);
	if (behaviour.writesWhole)
		VASTOR_FUZZ_CHECK (limited->bytes == after);

	delete unbound;
	delete bound;
	field->forget ();
	controller->terminate ();
	controller->release ();
	return 0;
}
