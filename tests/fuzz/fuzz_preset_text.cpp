// Fuzz target: the preset text functions on arbitrary bytes, taken as the
// editor takes a loaded file or a pasted text (up to its first zero byte, at
// most 9,999 bytes). Checks: the scan keeps the first word within its buffer
// and leaves the value slots past the seventh at zero; a valid scan has a
// finite version of at least 10000 and seven finite values, which survive
// formatting and scanning again and, applied to a controller as the editor
// applies them, leave every parameter finite and showing as text; the product
// word test, the file name and the file bytes agree with straightforward
// computations; bounded copies never write past their buffer.

#include "controller/againcontroller.h"
#include "editor/presettext.h"
#include "tests/fuzz/fuzzhost.h"
#include "tests/fuzz/fuzzparameters.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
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

} // namespace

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
	return 0;
}
