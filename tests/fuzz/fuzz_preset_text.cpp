// Fuzz target: the preset text functions on arbitrary bytes, taken as the
// editor takes a loaded file or a pasted text (up to its first zero byte, at
// most 9,999 bytes). Checks: the scan keeps the first word within its buffer
// and leaves the value slots past the seventh at zero; a valid scan has a
// finite version of at least 10000 and seven finite values, which survive
// formatting and scanning again and, applied to a controller as the editor
// applies them, leave every parameter finite and showing as text; the product
// word test, the file name and the file bytes agree with straightforward
// computations; bounded copies never write past their buffer. The raw bytes, loaded
// as a preset file by the editor, set the seven parameters to the scanned values
// (held to 0..1) when the text is a preset and change no value at all when it is
// refused.

#include "controller/againcontroller.h"
#include "editor/myvst3editor2.h"
#include "editor/presettext.h"
#include "tests/fuzz/fuzzhost.h"
#include "tests/fuzz/fuzzparameters.h"
#include "vstgui/lib/vstguiinit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

constexpr char kCanary = '\x5A';

// The values set on a controller as the editor applies a preset: afterwards every parameter
// holds a finite value and shows it as text.
void checkApplied (const double (&values)[kPresetValueCount])
{
	static AGainController* controller = []
	{
		auto* c = new AGainController;
		c->initialize (nullptr);
		return c;
	}();
	for (int i = 0; i < kPresetValueCount; ++i)
		controller->setParamNormalized (kPresetParamIds[i], values[i]);
	Vastor::Fuzz::checkParametersFiniteAndShown (*controller);
}

void checkScan (const char* text)
{
	char headerWord[kPresetHeaderWordSize];
	std::memset (headerWord, kCanary, sizeof headerWord);
	float version = -1.f;
	float values[kPresetValueSlots];
	for (auto& v : values)
		v = 1.f;
	bool valid = scanPresetText (text, headerWord, version, values, kPresetValueSlots);

	for (std::size_t i = kPresetValueCount; i < kPresetValueSlots; ++i)
		VASTOR_FUZZ_CHECK (values[i] == 0.f);
	if (!valid)
		return;
	VASTOR_FUZZ_CHECK (std::memchr (headerWord, 0, sizeof headerWord) != nullptr);
	VASTOR_FUZZ_CHECK (std::isfinite (version) && version >= 10000.f);

	// The values come back from their own text within its ten decimals.
	double asDouble[kPresetValueCount];
	for (int i = 0; i < kPresetValueCount; ++i)
	{
		VASTOR_FUZZ_CHECK (std::isfinite (values[i]));
		asDouble[i] = values[i];
	}
	checkApplied (asDouble);
	static char formatted[kPresetTextSize];
	std::size_t length = formatPresetText (asDouble, formatted, sizeof formatted);
	VASTOR_FUZZ_CHECK (length > 0 && length < sizeof formatted && formatted[length] == 0);
	VASTOR_FUZZ_CHECK (std::strncmp (formatted, "Vastor 020000\n", 14) == 0);
	char again[kPresetHeaderWordSize];
	float againVersion = 0.f;
	float againValues[kPresetValueSlots];
	VASTOR_FUZZ_CHECK (
	    scanPresetText (formatted, again, againVersion, againValues, kPresetValueSlots));
	VASTOR_FUZZ_CHECK (std::strcmp (again, "Vastor") == 0 && againVersion == 20000.f);
	for (int i = 0; i < kPresetValueCount; ++i)
	{
		double tolerance = 1e-10 + std::fabs (values[i]) * 1.2e-7;
		VASTOR_FUZZ_CHECK (std::fabs (static_cast<double> (againValues[i]) - values[i]) <=
		                   tolerance);
	}
}

void checkProductWord (const std::string& text)
{
	std::string start = text.substr (0, kPresetProductWordWindow);
	bool expected = start.find ("Vastor") != std::string::npos;
	VASTOR_FUZZ_CHECK (presetTextHasProductWord (text.c_str ()) == expected);
}

void checkFileName (const std::string& path, bool forSave, std::size_t nameSize)
{
	std::string expected = path;
	if (forSave && path.find (".vxr") == std::string::npos)
		expected += ".vxr";
	std::vector<char> name (nameSize + 8, kCanary);
	bool made = makePresetFileName (path.c_str (), forSave, name.data (), nameSize);
	VASTOR_FUZZ_CHECK (made == (expected.size () + 1 <= nameSize));
	if (made)
		VASTOR_FUZZ_CHECK (std::strcmp (name.data (), expected.c_str ()) == 0);
	else
		VASTOR_FUZZ_CHECK (name[0] == kCanary);
	for (std::size_t i = nameSize; i < name.size (); ++i)
		VASTOR_FUZZ_CHECK (name[i] == kCanary);
}

void checkFileBytes (const std::string& text)
{
	std::string bytes = presetFileBytes (text.c_str ());
	std::string expected;
	for (char c : text)
	{
		if (c == '\n')
			expected.push_back ('\r');
		expected.push_back (c);
	}
	VASTOR_FUZZ_CHECK (bytes == expected);
}

void checkCopy (const std::string& text, std::size_t dstSize)
{
	std::vector<char> dst (dstSize + 8, kCanary);
	bool copied = copyBounded (dst.data (), dstSize, text.c_str ());
	VASTOR_FUZZ_CHECK (copied == (text.size () + 1 <= dstSize));
	if (copied)
		VASTOR_FUZZ_CHECK (std::strcmp (dst.data (), text.c_str ()) == 0);
	else if (dstSize > 0)
		VASTOR_FUZZ_CHECK (dst[0] == kCanary);
	for (std::size_t i = dstSize; i < dst.size (); ++i)
		VASTOR_FUZZ_CHECK (dst[i] == kCanary);
}

// The raw bytes as a preset file that the editor loads.
void checkLoad (const uint8_t* data, std::size_t size)
{
	static AGainController* controller = []
	{
		auto* c = new AGainController;
		c->initialize (nullptr);
		return c;
	}();
	static myVST3Editor2* editor = new myVST3Editor2 (controller, "view", "again.uidesc");
	// The file lives in memory; the editor opens it by name.
	static const int fd = memfd_create ("vastor-fuzz-preset", MFD_CLOEXEC);
	VASTOR_FUZZ_CHECK (fd >= 0);
	VASTOR_FUZZ_CHECK (ftruncate (fd, 0) == 0);
	VASTOR_FUZZ_CHECK (size == 0 || pwrite (fd, data, size, 0) == static_cast<ssize_t> (size));
	std::snprintf (editor->presetPath, sizeof (editor->presetPath), "/proc/self/fd/%d", fd);

	// Every parameter at a value that no preset sets exactly, so that a change shows.
	const int32 count = controller->getParameterCount ();
	std::vector<double> before (static_cast<std::size_t> (count));
	for (int32 index = 0; index < count; ++index)
	{
		ParameterInfo info{};
		controller->getParameterInfo (index, info);
		controller->setParamNormalized (info.id, 0.375 + index / 1024.);
		before[index] = controller->getParamNormalized (info.id);
	}

	// What the file holds, up to its first zero byte, as the editor scans it.
	std::vector<char> text (data, data + size);
	text.push_back (0);
	char headerWord[kPresetHeaderWordSize];
	float version = 0.f;
	float values[kPresetValueSlots];
	const bool preset = size < kPresetTextSize && scanPresetText (text.data (), headerWord, version,
	                                                              values, kPresetValueSlots);

	editor->loadPresetFile ();
	for (int32 index = 0; index < count; ++index)
	{
		ParameterInfo info{};
		controller->getParameterInfo (index, info);
		double expected = before[index];
		for (int i = 0; preset && i < kPresetValueCount; ++i)
		{
			if (kPresetParamIds[i] == info.id)
				expected = std::min (1., std::max (0., static_cast<double> (values[i])));
		}
		VASTOR_FUZZ_CHECK (controller->getParamNormalized (info.id) == expected);
	}
}

} // namespace

// VSTGUI once for the program: the editor reads its description through it.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
	VSTGUI::init (nullptr);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, std::size_t size)
{
	// Exactly as many bytes as the text holds, in a buffer of their own, so that
	// a read past the zero byte is caught.
	std::size_t length = 0;
	while (length < size && length < kPresetTextSize - 1 && data[length] != 0)
		++length;
	std::vector<char> buffer (data, data + length);
	buffer.push_back (0);
	std::string text (buffer.data (), length);

	checkScan (buffer.data ());
	checkProductWord (text);
	checkFileName (text, size % 2 == 0, kPresetFileNameSize);
	checkFileName (text, true, size % 40);
	checkFileBytes (text);
	checkCopy (text, size % 300);
	checkLoad (data, size);
	return 0;
}
