// The preset text and file formats: the bytes written, the scan's table of cases, the paste's
// product-word window, save names and independence from the process locale.

#include "editor/presettext.h"

#include "presetexamples.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <string>

namespace Vastor
{
namespace Test
{
namespace
{

using namespace Steinberg::Vst;

// The 'x' fill shows whether the call writes a terminating zero right after the returned length.
// The returned string leaves that zero out.
std::string format (const double (&values)[kPresetValueCount])
{
	char buffer[kPresetTextSize];
	std::memset (buffer, 'x', sizeof (buffer));
	std::size_t length = formatPresetText (values, buffer, sizeof (buffer));
	EXPECT_EQ (buffer[length], 0) << "the text ends with a zero byte";
	return std::string (buffer, length);
}

// The 146 bytes add up as 14 for "Vastor 020000\n", then 18 + 20 + 19 + 19 + 17 + 21 + 18 for the
// seven value lines.
TEST (PresetText, ExampleIsTheHeaderAndSevenLabelledValues)
{
	const double values[kPresetValueCount] = {0.2, 0, 0, 0, 0, 0, 0};
	std::string text = format (values);
	EXPECT_EQ (text, kExampleText);
	EXPECT_EQ (text.size (), 146u);
}

// A value of 1 also takes twelve characters, as "1.0000000000" does, so the size stays 146.
TEST (PresetText, ValueOfOnePrintsWithTenDecimals)
{
	const double values[kPresetValueCount] = {0, 0, 0, 0, 0, 0, 1.0};
	std::string text = format (values);
	EXPECT_NE (text.find ("\nMenu 1.0000000000\n"), std::string::npos) << text;
	EXPECT_EQ (text.size (), 146u);
}

TEST (PresetText, ValuesGoToTheirLinesInTableOrder)
{
	// Each value is an exact binary fraction, so ten decimals print it exactly. Each value lands
	// on its own label in order, Freq through Menu.
	const double values[kPresetValueCount] = {0.125, 0.25, 0.375, 0.5, 0.625, 0.75, 0.875};
	EXPECT_EQ (format (values), "Vastor 020000\n"
	                            "Freq 0.1250000000\n"
	                            "Stress 0.2500000000\n"
	                            "Shape 0.3750000000\n"
	                            "ZDrop 0.5000000000\n"
	                            "Mix 0.6250000000\n"
	                            "MidSide 0.7500000000\n"
	                            "Menu 0.8750000000\n");
}

// A negative zero prints as every other zero: one character more would make a text of 147
// bytes.
TEST (PresetText, NegativeZeroPrintsAsZero)
{
	// These values are the example's values with some zeros given a sign. The text must still
	// equal kExampleText byte for byte.
	const double values[kPresetValueCount] = {0.2, -0.0, -0.0, 0, -0.0, 0, -0.0};
	std::string text = format (values);
	EXPECT_EQ (text, kExampleText);
	EXPECT_EQ (text.find ("-"), std::string::npos);
}

TEST (PresetText, TooSmallBufferGivesAnEmptyText)
{
	const double values[kPresetValueCount] = {0.2, 0, 0, 0, 0, 0, 0};
	// The call returns 0 and writes a zero at buffer[0], rather than a cut-off text.
	char buffer[146]; // one byte short of the text and its zero byte
	std::memset (buffer, 'x', sizeof (buffer));
	EXPECT_EQ (formatPresetText (values, buffer, sizeof (buffer)), 0u);
	EXPECT_EQ (buffer[0], 0);
	char exact[147];
	EXPECT_EQ (formatPresetText (values, exact, sizeof (exact)), 146u);
}

// The 146 bytes gain one CR for each of the 8 lines, which gives 154. No zero byte may appear
// inside the result.
TEST (PresetFile, EveryLineFeedBecomesCrLf)
{
	std::string bytes = presetFileBytes (kExampleText);
	EXPECT_EQ (bytes, kExampleFile);
	EXPECT_EQ (bytes.size (), 154u);
	EXPECT_EQ (bytes.find ('\0'), std::string::npos);
}

//------------------------------------------------------------------------
struct ScanCase
{
	const char* name;
	std::string text;
	bool valid;
	float version;      // checked when valid
	float values[7];    // checked when valid
	const char* header; // checked when not null
};

// Only the first occurrence of from is replaced. For "Vastor" that is the header word, and for
// "0.2000000000" it is the Freq value.
std::string exampleWith (const char* from, const char* to)
{
	std::string text = kExampleText;
	std::size_t at = text.find (from);
	EXPECT_NE (at, std::string::npos) << from;
	return text.replace (at, std::strlen (from), to);
}

// Repeats "Vastor" and cuts the result, so for example length 8 gives "VastorVa".
std::string longWord (std::size_t length)
{
	std::string word;
	while (word.size () < length)
		word += "Vastor";
	return word.substr (0, length);
}

// The table fixes these rules. Any header word and any label words are accepted. Tabs, blanks and
// CR LF all separate words. A version of 10000 is accepted, while 9999 and 9999.99 are refused.
// Exactly seven labelled numbers are needed. A header word of 42 bytes passes and one of 43 fails.
// Values outside 0 to 1 are kept as read.
std::vector<ScanCase> scanCases ()
{
	const float example[7] = {0.2f, 0, 0, 0, 0, 0, 0};
	std::vector<ScanCase> cases = {
	    {"valid text", kExampleText, true, 20000.f, {}, "Vastor"},
	    {"file with CR LF", kExampleFile, true, 20000.f, {}, "Vastor"},
	    {"tabs and blanks",
	     "Vastor\t020000\t Freq\t0.2 Stress 0 Shape 0 ZDrop 0 Mix 0 MidSide 0 Menu 0",
	     true,
	     20000.f,
	     {},
	     "Vastor"},
	    {"another header word", exampleWith ("Vastor", "Other"), true, 20000.f, {}, "Other"},
	    {"another label word", exampleWith ("Stress", "Anything"), true, 20000.f, {}, nullptr},
	    {"version 10000", exampleWith ("020000", "10000"), true, 10000.f, {}, nullptr},
	    {"version 9999.99", exampleWith ("020000", "9999.99"), false, 0, {}, nullptr},
	    {"version 9999", exampleWith ("020000", "9999"), false, 0, {}, nullptr},
	    {"six value lines", exampleWith ("Menu 0.0000000000\n", ""), false, 0, {}, nullptr},
	    {"a word where a number belongs",
	     exampleWith ("0.2000000000", "wide"),
	     false,
	     0,
	     {},
	     nullptr},
	    {"no label before a number", exampleWith ("Shape ", ""), false, 0, {}, nullptr},
	    {"empty", "", false, 0, {}, nullptr},
	    {"only the header", "Vastor 020000\r\n", false, 0, {}, nullptr},
	    {"first word of 42 bytes",
	     exampleWith ("Vastor", longWord (42).c_str ()),
	     true,
	     20000.f,
	     {},
	     nullptr},
	    {"first word of 43 bytes",
	     exampleWith ("Vastor", longWord (43).c_str ()),
	     false,
	     0,
	     {},
	     nullptr},
	    {"values outside 0 to 1",
	     exampleWith ("Freq 0.2000000000", "Freq 1.5"),
	     true,
	     20000.f,
	     {1.5f, 0, 0, 0, 0, 0, 0},
	     nullptr},
	    {"negative value",
	     exampleWith ("Menu 0.0000000000", "Menu -0.25"),
	     true,
	     20000.f,
	     {0.2f, 0, 0, 0, 0, 0, -0.25f},
	     nullptr},
	};
	// Fills in the example's values {0.2, 0, ...} wherever a case gave none, so only the two
	// out-of-range cases carry their own values.
	for (auto& c : cases)
	{
		bool givenValues = false;
		for (float v : c.values)
			givenValues = givenValues || v != 0.f;
		if (!givenValues)
			std::memcpy (c.values, example, sizeof (example));
	}
	return cases;
}

TEST (PresetScan, TableOfTexts)
{
	for (const auto& c : scanCases ())
	{
		// The header starts as '#' with a zero in its last byte, the version as -1 and every slot
		// as 9. Any write by the scan is therefore visible.
		SCOPED_TRACE (c.name);
		char header[kPresetHeaderWordSize];
		std::memset (header, '#', sizeof (header));
		header[sizeof (header) - 1] = 0;
		float version = -1.f;
		float values[kPresetValueSlots];
		for (float& v : values)
			v = 9.f;

		EXPECT_EQ (scanPresetText (c.text.c_str (), header, version, values, kPresetValueSlots),
		           c.valid);
		// Slots past the seven values must read zero even when the text is refused.
		for (std::size_t i = kPresetValueCount; i < kPresetValueSlots; ++i)
			ASSERT_EQ (values[i], 0.f) << "slot " << i << " is cleared";
		// Whatever the text, the header must stay terminated inside its own size.
		EXPECT_LT (std::strlen (header), kPresetHeaderWordSize);
		if (!c.valid)
			continue;
		EXPECT_EQ (version, c.version);
		for (int i = 0; i < kPresetValueCount; ++i)
			EXPECT_EQ (values[i], c.values[i]) << "value " << i;
		if (c.header)
		{
			EXPECT_STREQ (header, c.header);
		}
	}
}

// Every spelling of a negative zero is held as zero, so that it is applied and copied as one.
TEST (PresetScan, NegativeZeroIsHeldAsZero)
{
	// Covers plain, fixed-point, exponent, leading-point and hexadecimal spellings. Each must be
	// stored with its sign bit clear.
	for (const char* zero : {"-0", "-0.0000000000", "-0e30", "-.0", "-0x0"})
	{
		SCOPED_TRACE (zero);
		const std::string text =
		    exampleWith ("ZDrop 0.0000000000", (std::string ("ZDrop ") + zero).c_str ());
		char header[kPresetHeaderWordSize];
		float version = 0.f;
		float values[kPresetValueSlots];
		ASSERT_TRUE (scanPresetText (text.c_str (), header, version, values, kPresetValueSlots));
		EXPECT_EQ (values[3], 0.f);
		EXPECT_FALSE (std::signbit (values[3]));
	}
}

// The header array is 8 bytes longer than kPresetHeaderWordSize and is cast to the declared array
// type, so the scan sees only its own part. The scan copies the first 42 bytes of the 60-byte
// word, ends them with a zero and still refuses the text, while the 8 guard bytes keep their '#'.
TEST (PresetScan, OverlongFirstWordKeepsWithinTheHeaderWord)
{
	std::string text = exampleWith ("Vastor", longWord (60).c_str ());
	char header[kPresetHeaderWordSize + 8];
	std::memset (header, '#', sizeof (header));
	float version = 0;
	float values[kPresetValueSlots];
	EXPECT_FALSE (scanPresetText (text.c_str (),
	                              *reinterpret_cast<char (*)[kPresetHeaderWordSize]> (header),
	                              version, values, kPresetValueSlots));
	EXPECT_EQ (std::string (header), longWord (42));
	for (std::size_t i = kPresetHeaderWordSize; i < sizeof (header); ++i)
		EXPECT_EQ (header[i], '#') << "byte " << i << " past the header word is untouched";
}

//------------------------------------------------------------------------
TEST (PresetPaste, ProductWordMustLieWithinTheFirstNineteenBytes)
{
	// "Vastor" is matched case-sensitively and must end by byte 19. Thirteen bytes of prefix plus
	// 6 ends at byte 19 and passes, while fourteen ends at byte 20 and fails, whether the prefix
	// is blanks or letters.
	const struct
	{
		std::string text;
		bool accepted;
	} cases[] = {
	    {kExampleText, true},
	    {std::string (13, ' ') + "Vastor 020000", true},
	    {std::string (13, 'x') + "Vastor", true},
	    {std::string (14, ' ') + "Vastor 020000", false},
	    {std::string (14, 'x') + "Vastor", false},
	    {"vastor 020000", false},
	    {"Vasto", false},
	    {"", false},
	};
	for (const auto& c : cases)
		EXPECT_EQ (presetTextHasProductWord (c.text.c_str ()), c.accepted) << '"' << c.text << '"';
}

//------------------------------------------------------------------------
TEST (PresetFileName, SaveAppendsTheExtensionUnlessThePathHoldsIt)
{
	// A save appends ".vxr" unless the path already contains ".vxr" anywhere, matched
	// case-sensitively. So "presets.vxr/mine" and "mine.vxr.bak" stay as they are, while
	// "mine.VXR" gains the extension.
	const struct
	{
		const char* path;
		const char* name;
	} cases[] = {
	    {"/tmp/mine", "/tmp/mine.vxr"},
	    {"/tmp/mine.vxr", "/tmp/mine.vxr"},
	    {"/tmp/presets.vxr/mine", "/tmp/presets.vxr/mine"},
	    {"/tmp/mine.vxr.bak", "/tmp/mine.vxr.bak"},
	    {"/tmp/mine.VXR", "/tmp/mine.VXR.vxr"},
	    {"/tmp/mine.qoz", "/tmp/mine.qoz.vxr"},
	};
	for (const auto& c : cases)
	{
		char name[kPresetFileNameSize];
		ASSERT_TRUE (makePresetFileName (c.path, true, name, sizeof (name))) << c.path;
		EXPECT_STREQ (name, c.name);
		ASSERT_TRUE (makePresetFileName (c.path, false, name, sizeof (name))) << c.path;
		EXPECT_STREQ (name, c.path) << "a load uses the path as it is";
	}
}

// 251 bytes plus ".vxr" makes 255, which is accepted. 252 bytes is refused for a save without
// touching the buffer, but is fine for a load. A path that is already 256 bytes long fails in both
// modes.
TEST (PresetFileName, NamesOfMoreThan255BytesAreRefused)
{
	char name[kPresetFileNameSize];
	std::memset (name, '#', sizeof (name));
	std::string path251 (251, 'a');
	path251[0] = '/';
	EXPECT_TRUE (makePresetFileName (path251.c_str (), true, name, sizeof (name)));
	EXPECT_EQ (std::strlen (name), 255u);

	std::memset (name, '#', sizeof (name));
	std::string path252 = path251 + "b";
	EXPECT_FALSE (makePresetFileName (path252.c_str (), true, name, sizeof (name)));
	EXPECT_EQ (name[0], '#') << "a refused name is not written";
	EXPECT_TRUE (makePresetFileName (path252.c_str (), false, name, sizeof (name)));

	std::string with255 = std::string (251, 'a') + ".vxr";
	EXPECT_TRUE (makePresetFileName (with255.c_str (), true, name, sizeof (name)));
	std::string with256 = std::string (252, 'a') + ".vxr";
	EXPECT_FALSE (makePresetFileName (with256.c_str (), true, name, sizeof (name)));
	EXPECT_FALSE (makePresetFileName (with256.c_str (), false, name, sizeof (name)));
}

// An 8-byte buffer holds 7 characters and the zero. An 8-character string is refused, and the
// buffer keeps its '#' fill.
TEST (PresetFileName, CopyBoundedKeepsToTheBuffer)
{
	char buffer[8];
	std::memset (buffer, '#', sizeof (buffer));
	EXPECT_FALSE (copyBounded (buffer, sizeof (buffer), "12345678"));
	EXPECT_EQ (buffer[0], '#');
	EXPECT_TRUE (copyBounded (buffer, sizeof (buffer), "1234567"));
	EXPECT_STREQ (buffer, "1234567");
}

//------------------------------------------------------------------------
// A host that has set a decimal-comma locale for the whole process.
class DecimalCommaLocale : public ::testing::Test
{
protected:
	void SetUp () override
	{
		// The name is copied into a std::string because the pointer setlocale returns may be
		// overwritten by the next call.
		previous = std::setlocale (LC_ALL, nullptr);
		ASSERT_NE (std::setlocale (LC_ALL, "de_DE.UTF-8"), nullptr)
		    << "the locale de_DE.UTF-8 is missing (scripts/install-deps.sh generates it)";
		char probe[16];
		// The probe makes sure the locale really writes a comma; otherwise these tests would prove
		// nothing.
		std::snprintf (probe, sizeof (probe), "%.1f", 0.5);
		ASSERT_STREQ (probe, "0,5") << "the locale writes a decimal comma";
		active = std::setlocale (LC_ALL, nullptr);
	}
	// Puts back the locale the process had before, so later tests run under it.
	void TearDown () override { std::setlocale (LC_ALL, previous.c_str ()); }

	// Checks that the process locale name and its comma are unchanged. uselocale with a null
	// argument only queries, and it must report that the thread is back on the global locale.
	void expectLocaleUnchanged ()
	{
		EXPECT_EQ (std::string (std::setlocale (LC_ALL, nullptr)), active);
		EXPECT_STREQ (std::localeconv ()->decimal_point, ",");
		EXPECT_EQ (uselocale (static_cast<locale_t> (nullptr)), LC_GLOBAL_LOCALE)
		    << "the thread uses the process locale again";
	}

	std::string previous;
	std::string active;
};

TEST_F (DecimalCommaLocale, TextIsWrittenWithDecimalPoints)
{
	const double values[kPresetValueCount] = {0.2, 0, 0, 0, 0, 0, 0};
	EXPECT_EQ (format (values), kExampleText);
	expectLocaleUnchanged ();
}

// The version and values must come back exactly as they would under a decimal-point locale, with
// 0.75 read as 0.75.
TEST_F (DecimalCommaLocale, TextIsReadWithDecimalPoints)
{
	char header[kPresetHeaderWordSize]{};
	float version = 0;
	float values[kPresetValueSlots];
	std::string text = exampleWith ("Menu 0.0000000000", "Menu 0.75");
	ASSERT_TRUE (scanPresetText (text.c_str (), header, version, values, kPresetValueSlots));
	EXPECT_EQ (version, 20000.f);
	EXPECT_EQ (values[0], 0.2f);
	EXPECT_EQ (values[6], 0.75f);
	expectLocaleUnchanged ();
}

} // namespace
} // namespace Test
} // namespace Vastor
