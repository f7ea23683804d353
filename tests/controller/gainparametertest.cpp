// GainParameter: decibel text and back.

#include "controller/gainparameter.h"

#include "controllertesthelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Vastor
{
namespace Test
{
namespace
{

// One expected display: a plain gain value and the exact ASCII text that toString must write for
// it.
struct ToStringCase
{
	double value;
	const char* text;
};

// Each expected string is 20 * log10 (value) rounded to two decimals; for example 0.5 gives
// -6.0206, shown as "-6.02", and 0.00011 gives -79.17. The cases put the floor at 0.0001:
// 0.000100001 still shows "-80.00", while 0.0001, zero and negative values all show "-oo".
TEST (GainParameter, ShowsDecibelsWithTwoDecimals)
{
	auto parameter = Steinberg::owned (new GainParameter (ParameterInfo::kCanAutomate, 42));
	// 20 * log10 (v), worked out by hand.
	const ToStringCase cases[] = {
	    {1.0, "0.00"},     {0.5, "-6.02"},      {0.25, "-12.04"},        {0.1, "-20.00"},
	    {0.001, "-60.00"}, {0.00011, "-79.17"}, {0.000100001, "-80.00"}, // just above the floor
	    {0.0001, "-oo"},   {0.0, "-oo"},        {-0.5, "-oo"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE (c.value);
		// Zero-initialised so that asciiOf finds a terminator even if toString writes fewer units
		// than the buffer holds.
		String128 text{};
		parameter->toString (c.value, text);
		EXPECT_EQ (asciiOf (text), c.text);
	}
}

struct FromStringCase
{
	const char16_t* text;
	double decibels; // the gain expected is 10^(decibels / 20)
};

// Each parsed gain is compared relative to 10^(dB / 20), so -20 dB must give 0.1 within 1e-7.
// Surrounding spaces and a "dB" unit in either case are accepted, and the text "6" is expected to
// give the same gain as "-6".
TEST (GainParameter, ReadsDecibelTextAsGain)
{
	auto parameter = Steinberg::owned (new GainParameter (0, 1));
	const FromStringCase cases[] = {
	    {u"-6", -6.},         {u"6", -6.},           {u"0", 0.}, {u"-20", -20.}, {u"-60", -60.},
	    {u"-6.02 dB", -6.02}, {u" -12.5db ", -12.5},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE (::testing::Message () << "dB " << c.decibels);
		ParamValue value = -1.;
		ASSERT_TRUE (parameter->fromString (reinterpret_cast<const TChar*> (c.text), value));
		const double expected = std::pow (10.0, c.decibels / 20.0);
		EXPECT_NEAR (value, expected, expected * 1e-6);
	}

	// Absolute checks on top of the table: -6 dB is 10^(-0.3), about 0.501187, and 0 dB must come
	// back as exactly 1.0, not merely near it.
	ParamValue value = -1.;
	ASSERT_TRUE (parameter->fromString (STR16 ("-6"), value));
	EXPECT_NEAR (value, 0.501187, 0.5e-6);
	ASSERT_TRUE (parameter->fromString (STR16 ("0"), value));
	EXPECT_EQ (value, 1.0);
}

TEST (GainParameter, RejectsTextThatIsNotANumberInItsDisplayForm)
{
	auto parameter = Steinberg::owned (new GainParameter (0, 1));
	// Only a number in the form shown, optionally with its unit: no words that a scan reads
	// as numbers, no number inside other text, no exponent, hexadecimal or decimal comma,
	// nothing after the unit, and no malformed UTF-16.
	static const char16_t loneSurrogate[] = {u'a', 0xDC00, 0};
	for (const TChar* text : {STR16 ("abc"),       STR16 ("-oo"),
	                          STR16 (""),          STR16 ("banana"),
	                          STR16 ("nan"),       STR16 ("-NaN dB"),
	                          STR16 ("inf"),       STR16 ("-infinity"),
	                          STR16 ("1e999"),     STR16 ("-6e0"),
	                          STR16 ("gain: -12"), STR16 ("0x10"),
	                          STR16 ("-1,5"),      STR16 ("-6 dB dB"),
	                          STR16 ("-6 %"),      STR16 ("--6"),
	                          STR16 ("."),         STR16 ("-"),
	                          STR16 ("1.2.3"),     reinterpret_cast<const TChar*> (loneSurrogate)})
	{
		// A value that none of these texts could parse to, so the check below shows that a
		// rejected text leaves the output untouched.
		ParamValue value = 0.25;
		EXPECT_FALSE (parameter->fromString (text, value));
		EXPECT_EQ (value, 0.25);
	}
}

// A new parameter starts at normalized 1.0 even though its default is 0.5; it is continuous with
// no steps, sits in the root unit and reports a precision of four.
TEST (GainParameter, NewObjectStandsAtUnityWithDefaultHalf)
{
	auto parameter = Steinberg::owned (new GainParameter (ParameterInfo::kCanAutomate, 77));
	const ParameterInfo& info = parameter->getInfo ();
	EXPECT_EQ (parameter->getNormalized (), 1.0);
	EXPECT_EQ (info.defaultNormalizedValue, 0.5);
	EXPECT_EQ (asciiOf (info.title), "Gain");
	EXPECT_EQ (asciiOf (info.units), "dB");
	EXPECT_EQ (asciiOf (info.shortTitle), "");
	EXPECT_EQ (info.flags, ParameterInfo::kCanAutomate);
	EXPECT_EQ (info.id, 77u);
	EXPECT_EQ (info.stepCount, 0);
	EXPECT_EQ (info.unitId, kRootUnitId);
	EXPECT_EQ (parameter->getPrecision (), 4);
}

} // namespace
} // namespace Test
} // namespace Vastor
