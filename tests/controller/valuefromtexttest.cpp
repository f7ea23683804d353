// Values from typed text through the controller's getParamValueByString: only a number in
// the parameter's own display form, never a normalised value outside 0..1, and never a read
// past the 128 units of a host's string.

#include "controller/gainparameter.h"
#include "entry/ids.h"

#include "controllertesthelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sys/mman.h>
#include <unistd.h>

namespace Vastor
{
namespace Test
{
namespace
{

struct TextCase
{
	ParamID id;
	const char16_t* text;
	bool taken;
	double value; // when taken
};

TEST (ValueFromText, OnlyTheDisplayFormGivesAValue)
{
	ControllerFixture fixture;
	const TextCase cases[] = {
	    // Percent controls: the plain number, with or without its unit, held to 0..100.
	    {kWidenId, u"50", true, 0.5},
	    {kWidenId, u"50.00 %", true, 0.5},
	    {kWidenId, u"\t12.5%  ", true, 0.125},
	    {kWidenId, u".5", true, 0.005},
	    {kWidenId, u"+100.", true, 1.0},
	    {kWidenId, u"150", true, 1.0},
	    {kWidenId, u"-5", true, 0.0},
	    {kWidenId, u"-0", true, 0.0},
	    {kWidenId, u"1,5", false, 0},
	    {kWidenId, u"0x10", false, 0},
	    {kWidenId, u"1e1", false, 0},
	    {kWidenId, u"50 dB", false, 0},
	    {kWidenId, u"50 % %", false, 0},
	    {kWidenId, u"% 50", false, 0},
	    {kWidenId, u"fifty", false, 0},
	    {kWidenId, u"50 fifty", false, 0},
	    {kWidenId, u"nan", false, 0},
	    {kWidenId, u"-inf", false, 0},
	    {kWidenId, u"", false, 0},
	    {kWidenId, u"   ", false, 0},
	    {kWidenId, u"+-5", false, 0},
	    {kFocusId, u"99.99", true, 0.9999},
	    // No unit: nothing may follow the number.
	    {kDynamicId, u"50", true, 0.5},
	    {kDynamicId, u"50 %", false, 0},
	    {kSizeId, u"25.0", true, 0.25},
	    // The host bypass shows "On" and "Off"; as a number only 0..1.
	    {kBypassId, u"On", true, 1.0},
	    {kBypassId, u" off ", true, 0.0},
	    {kBypassId, u"1", true, 1.0},
	    {kBypassId, u"0", true, 0.0},
	    {kBypassId, u"50", false, 0},
	    {kBypassId, u"0x10", false, 0},
	    {kBypassId, u"2", false, 0},
	    {kBypassId, u"-1", false, 0},
	    {kBypassId, u"Onward", false, 0},
	    // Meters show their normalised value.
	    {kInLevelLId, u"0.2500", true, 0.25},
	    {kTrafoLevelRId, u"1", true, 1.0},
	    {kInLevelRId, u"50", false, 0},
	    {kTrafoLevelLId, u"0x10", false, 0},
	    {kInLevelLId, u"On", false, 0},
	    {kInLevelLId, u"1.0000001", false, 0},
	    // Lists take their entries as shown.
	    {kModeId, u"S->S Delay", true, 0.8},
	    {kModeId, u"8", false, 0},
	    {kGroupId, u"group3", true, 2. / 3.},
	    {kBypGroupId, u"bypass group", true, 1.0},
	    {kBypGroupId, u"1", false, 0},
	    // No such parameter.
	    {999, u"50", false, 0},
	};
	for (const auto& c : cases)
	{
		std::u16string text = c.text;
		SCOPED_TRACE (::testing::Message () << "id " << c.id << " text \""
		                                    << std::string (text.begin (), text.end ()) << "\"");
		ParamValue value = -7.;
		const tresult result = fixture.controller->getParamValueByString (
		    c.id, reinterpret_cast<TChar*> (text.data ()), value);
		if (c.taken)
		{
			ASSERT_EQ (result, kResultTrue);
			EXPECT_DOUBLE_EQ (value, c.value);
			EXPECT_FALSE (std::signbit (value)) << "zero is +0";
		}
		else
		{
			EXPECT_EQ (result, kResultFalse);
			EXPECT_EQ (value, -7.) << "no value on refusal";
		}
	}
}

// Every parameter's own text of a value reads back as that value.
TEST (ValueFromText, DisplayTextsReadBack)
{
	ControllerFixture fixture;
	auto& controller = *fixture.controller;
	for (int32 index = 0; index < controller.getParameterCount (); ++index)
	{
		ParameterInfo info{};
		ASSERT_EQ (controller.getParameterInfo (index, info), kResultOk);
		const int32 steps = info.stepCount > 0 ? info.stepCount : 4;
		for (int32 step = 0; step <= steps; ++step)
		{
			const ParamValue shown = static_cast<double> (step) / steps;
			SCOPED_TRACE (::testing::Message () << "id " << info.id << " value " << shown);
			String128 text{};
			ASSERT_EQ (controller.getParamStringByValue (info.id, shown, text), kResultOk);
			ParamValue value = -7.;
			ASSERT_EQ (controller.getParamValueByString (info.id, text, value), kResultTrue)
			    << asciiOf (text);
			if (info.stepCount == 1 && !(info.flags & ParameterInfo::kIsList))
				EXPECT_EQ (value, shown > 0.5 ? 1. : 0.) << "a switch shows On or Off";
			else
				EXPECT_NEAR (value, shown, 1e-9);
		}
	}
}

// 128 units without a terminator, ending where the readable memory ends: a read past them
// faults.
TEST (ValueFromText, AnUnterminatedStringIsReadOnlyTo128Units)
{
	const long pageSize = sysconf (_SC_PAGESIZE);
	void* pages =
	    mmap (nullptr, 2 * pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
	ASSERT_NE (pages, MAP_FAILED);
	ASSERT_EQ (mprotect (static_cast<char*> (pages) + pageSize, pageSize, PROT_NONE), 0);
	auto* text = reinterpret_cast<TChar*> (static_cast<char*> (pages) + pageSize) - 128;

	ControllerFixture fixture;
	auto gain = Steinberg::owned (new GainParameter (0, 1));
	struct Fill
	{
		char16_t unit;
		bool taken; // by the percent controls
	};
	for (const Fill fill : {Fill{u'5', true}, Fill{u' ', false}, Fill{u'g', false}})
	{
		SCOPED_TRACE (static_cast<char> (fill.unit));
		std::fill (text, text + 128, static_cast<TChar> (fill.unit));
		for (ParamID id : {kWidenId, kBypassId, kInLevelLId, kModeId, kGroupId})
		{
			ParamValue value = -7.;
			const tresult result = fixture.controller->getParamValueByString (id, text, value);
			EXPECT_EQ (result, fill.taken && id == kWidenId ? kResultTrue : kResultFalse)
			    << "id " << id;
		}
		ParamValue value = -7.;
		EXPECT_EQ (gain->fromString (text, value), fill.taken);
	}
	munmap (pages, 2 * pageSize);
}

} // namespace
} // namespace Test
} // namespace Vastor
