// The controller's parameter list, initialisation and interface queries.

#include "controllertesthelpers.h"

#include "entry/ids.h"

#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <gtest/gtest.h>

namespace Vastor
{
namespace Test
{
namespace
{

// Flag sets that ParameterInfo must report: automatable alone for the continuous controls, and
// automatable plus the list marker.
constexpr int32 kAutomate = ParameterInfo::kCanAutomate;
constexpr int32 kList = ParameterInfo::kCanAutomate | ParameterInfo::kIsList;

enum class Kind
{
	Range,
	Plain,
	List
};

// One row per registered parameter: what getParameterInfo must report at that row's index, and
// what getParamNormalized must give before anything changes it.
struct ExpectedParameter
{
	ParamID id;
	const char* title;
	const char* units;
	int32 stepCount;
	int32 flags;
	double defaultValue;
	Kind kind;
};

// Registration order is the host's parameter index.
const ExpectedParameter kExpectedParameters[] = {
    {0, "Widen", "%", 0, kAutomate, 0.2, Kind::Range},
    {1, "Freq   ", "%", 0, kAutomate, 0.2, Kind::Range},
    {2, "Color", "%", 0, kAutomate, 0.2, Kind::Range},
    {3, "Focus", "%", 0, kAutomate, 0.0, Kind::Range},
    {4, "Bypass", "", 1, 0x10001, 0.0, Kind::Plain},
    {5, "Dynamic", "", 0, kAutomate, 0.0, Kind::Range},
    {6, "CheckMono", "", 0, kAutomate, 0.0, Kind::Range},
    {7, "Mode", "", 10, 9, 0.0, Kind::List},
    {2000, "Size", "", 0, kAutomate, 0.5, Kind::Range},
    {10, "InLevelL", "", 0, 2, 0.0, Kind::Plain},
    {11, "InLevelR", "", 0, 2, 0.0, Kind::Plain},
    {12, "TrafoLevelL", "", 0, 2, 0.0, Kind::Plain},
    {13, "TrafoLevelR", "", 0, 2, 0.0, Kind::Plain},
    {30, "Group", "", 3, 9, 0.0, Kind::List},
    {31, "BypGroup", "", 1, 9, 0.0, Kind::List},
};

// Index and id part ways at index 8, where id 2000 sits, so the loop asks getParameterInfo by
// index but getParamNormalized and getParameterObject by the row's id.
TEST (ParameterList, RegistersFifteenParametersInOrder)
{
	ControllerFixture fixture;
	// Every check below needs a registered list, so a failed initialize ends the test here.
	ASSERT_EQ (fixture.initializeResult, kResultOk);
	auto& controller = *fixture.controller;

	// The count is asserted first so that the loop never asks for an index the controller lacks.
	ASSERT_EQ (controller.getParameterCount (), 15);
	for (int32 index = 0; index < 15; ++index)
	{
		const auto& expected = kExpectedParameters[index];
		// Names the row in any failure, because one loop covers all fifteen parameters.
		SCOPED_TRACE (expected.title);
		ParameterInfo info{};
		ASSERT_EQ (controller.getParameterInfo (index, info), kResultOk);
		EXPECT_EQ (info.id, expected.id);
		EXPECT_EQ (asciiOf (info.title), expected.title);
		EXPECT_EQ (asciiOf (info.shortTitle), "");
		EXPECT_EQ (asciiOf (info.units), expected.units);
		EXPECT_EQ (info.stepCount, expected.stepCount);
		EXPECT_EQ (info.flags, expected.flags);
		EXPECT_DOUBLE_EQ (info.defaultNormalizedValue, expected.defaultValue);
		EXPECT_EQ (info.unitId, kRootUnitId);
		// Right after initialize, each normalised value equals its default; for example, Widen
		// reads 0.2.
		EXPECT_DOUBLE_EQ (controller.getParamNormalized (expected.id), expected.defaultValue);

		Parameter* parameter = controller.getParameterObject (expected.id);
		ASSERT_NE (parameter, nullptr);
		switch (expected.kind)
		{
			case Kind::Range:
			{
				// Only the runtime class tells a RangeParameter apart. Precision 2 over 0..100 is
				// what turns 0.5 into "50.00" in ShowsValuesAsText.
				auto* range = dynamic_cast<RangeParameter*> (parameter);
				ASSERT_NE (range, nullptr);
				EXPECT_EQ (range->getPrecision (), 2);
				EXPECT_DOUBLE_EQ (range->getMin (), 0.);
				EXPECT_DOUBLE_EQ (range->getMax (), 100.);
				break;
			}
			case Kind::List:
				EXPECT_NE (dynamic_cast<StringListParameter*> (parameter), nullptr);
				break;
			case Kind::Plain:
				// Plain rows use the base Parameter class with its four-digit precision, so the
				// meter value 0.25 shows as "0.2500".
				EXPECT_EQ (dynamic_cast<RangeParameter*> (parameter), nullptr);
				EXPECT_EQ (dynamic_cast<StringListParameter*> (parameter), nullptr);
				EXPECT_EQ (parameter->getPrecision (), 4); // the SDK's default
				break;
		}
	}
}

// A normalised value and the exact text getParamStringByValue must give for it.
struct DisplayCase
{
	ParamID id;
	double value;
	const char* text;
};

TEST (ParameterList, ShowsValuesAsText)
{
	ControllerFixture fixture;
	auto& controller = *fixture.controller;

	// List entries follow from value times stepCount. Mode has stepCount 10, so 0.7 selects entry
	// 7 of 11. Group has stepCount 3, so 1/3 selects the second of four entries.
	const DisplayCase cases[] = {
	    {kWidenId, 0.5, "50.00"},
	    {kFreqId, 0.1234, "12.34"},
	    {kSizeId, 1.0, "100.00"},
	    {kBypassId, 1.0, "On"},
	    {kBypassId, 0.0, "Off"},
	    {kInLevelLId, 0.25, "0.2500"},
	    {kModeId, 0.0, "M->S Spread1"},
	    {kModeId, 0.7, "S->S Mid/Side"},
	    {kModeId, 1.0, "S->S Phase"},
	    {kGroupId, 1.0 / 3.0, "group2"},
	    {kGroupId, 1.0, "group4"},
	    {kBypGroupId, 0.0, "active"},
	    {kBypGroupId, 1.0, "bypass group"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE (c.text);
		String128 text{};
		ASSERT_EQ (controller.getParamStringByValue (c.id, c.value, text), kResultOk);
		EXPECT_EQ (asciiOf (text), c.text);
	}

	String128 text{};
	// An id the controller never registered gives kResultFalse rather than some text.
	EXPECT_EQ (controller.getParamStringByValue (999, 0.5, text), kResultFalse);
}

TEST (ParameterList, ReadsValuesFromTextAndClampsSetValues)
{
	ControllerFixture fixture;
	auto& controller = *fixture.controller;

	ParamValue value = -1.;
	TChar fifty[] = u"50";
	// "50" on a 0..100 percent control reads as the normalised value 0.5.
	ASSERT_EQ (controller.getParamValueByString (kColorId, fifty, value), kResultOk);
	EXPECT_DOUBLE_EQ (value, 0.5);

	TChar delay[] = u"S->S Delay";
	ASSERT_EQ (controller.getParamValueByString (kModeId, delay, value), kResultOk);
	// The entry "S->S Delay" is entry 8 of Mode's stepCount 10, which gives 0.8.
	EXPECT_DOUBLE_EQ (value, 0.8);

	EXPECT_EQ (controller.getParamValueByString (999, fifty, value), kResultFalse);

	EXPECT_EQ (controller.setParamNormalized (kFocusId, 0.75), kResultOk);
	EXPECT_DOUBLE_EQ (controller.getParamNormalized (kFocusId), 0.75);
	// An out-of-range value is still accepted, but it is stored clamped: 3.0 reads back as 1.0.
	EXPECT_EQ (controller.setParamNormalized (kFocusId, 3.0), kResultOk);
	EXPECT_DOUBLE_EQ (controller.getParamNormalized (kFocusId), 1.0);
	EXPECT_EQ (controller.setParamNormalized (999, 0.5), kResultFalse);
}

TEST (ParameterList, InitializeSetsMessageTextAndClearsPolarArrays)
{
	// This test builds the controller without the fixture, so the arrays can be filled before
	// initialize ever runs.
	IPtr<AGainController> controller = createController ();
	// Garbage in the arrays must be gone after initialize.
	std::fill (std::begin (controller->inputPolar), std::end (controller->inputPolar), 7.f);
	std::fill (std::begin (controller->trafoPolar), std::end (controller->trafoPolar), -3.f);

	// A null context is enough for initialize to succeed.
	ASSERT_EQ (controller->initialize (nullptr), kResultOk);

	EXPECT_EQ (asciiOf (controller->messageText), "Hello Fifth!");
	// getMessageText hands out the address of the member itself, so callers see later changes to
	// it.
	EXPECT_EQ (controller->getMessageText (), &controller->messageText);
	for (int i = 0; i < 128; ++i)
	{
		EXPECT_EQ (controller->inputPolar[i], 0.f) << i;
		EXPECT_EQ (controller->trafoPolar[i], 0.f) << i;
	}
	EXPECT_TRUE (controller->uiMessageControllers.empty ());
	// This controller has no fixture, so the initialize above is paired with terminate here.
	controller->terminate ();
}

TEST (ParameterList, SecondInitializeIsRefusedAndChangesNothing)
{
	ControllerFixture fixture;
	ASSERT_EQ (fixture.initializeResult, kResultOk);
	auto& controller = *fixture.controller;

	fixture.setMessageText (u"kept");
	controller.inputPolar[5] = 0.5f;
	controller.trafoPolar[127] = 0.25f;

	// A second initialize on a live controller is refused. The parameter count stays 15 with no
	// duplicates, and the text and arrays set above are left as they were.
	EXPECT_EQ (controller.initialize (fixture.host.get ()), kResultFalse);
	EXPECT_EQ (controller.getParameterCount (), 15);
	EXPECT_EQ (fixture.messageText (), u"kept");
	EXPECT_EQ (controller.inputPolar[5], 0.5f);
	EXPECT_EQ (controller.trafoPolar[127], 0.25f);
}

TEST (ParameterList, TerminateThenInitializeRegistersAgain)
{
	ControllerFixture fixture;
	auto& controller = *fixture.controller;
	// terminate empties the parameter list, and initialize with the same host registers all
	// fifteen again.
	ASSERT_EQ (controller.terminate (), kResultOk);
	EXPECT_EQ (controller.getParameterCount (), 0);
	ASSERT_EQ (controller.initialize (fixture.host.get ()), kResultOk);
	EXPECT_EQ (controller.getParameterCount (), 15);
}

// Via names the base through which the object hands out the interface.
template <typename Interface, typename Via = AGainController>
void expectInterface (AGainController& controller)
{
	void* object = nullptr;
	const uint32 before = controller.getRefCount ();
	ASSERT_EQ (controller.queryInterface (Interface::iid, &object), kResultOk);
	// For IPluginBase the cast has to pass through ComponentBase, the base named by Via, to reach
	// the subobject the controller hands out. The pointers are compared after that adjustment.
	EXPECT_EQ (object, static_cast<Interface*> (static_cast<Via*> (&controller)));
	// A successful queryInterface must add exactly one reference, and the release below takes it
	// back.
	EXPECT_EQ (controller.getRefCount (), before + 1);
	static_cast<Interface*> (object)->release ();
}

TEST (ParameterList, AnswersItsInterfaces)
{
	ControllerFixture fixture;
	auto& controller = *fixture.controller;

	expectInterface<IMidiMapping> (controller);
	expectInterface<IUnitInfo> (controller);
	expectInterface<IEditController> (controller);
	expectInterface<IEditController2> (controller);
	expectInterface<IPluginBase, ComponentBase> (controller);
	expectInterface<IConnectionPoint> (controller);
	expectInterface<IDependent> (controller);

	// object starts non-null so that the test can see queryInterface write nullptr when it
	// refuses.
	void* object = &controller;
	const uint32 before = controller.getRefCount ();
	EXPECT_EQ (controller.queryInterface (IComponent::iid, &object), kNoInterface);
	EXPECT_EQ (object, nullptr);
	object = &controller;
	EXPECT_EQ (controller.queryInterface (IBStream::iid, &object), kNoInterface);
	EXPECT_EQ (object, nullptr);
	// Refused queries must leave the reference count where it was.
	EXPECT_EQ (controller.getRefCount (), before);
}

TEST (ParameterList, CreateInstanceMakesIndependentControllers)
{
	FUnknown* first = AGainController::createInstance (nullptr);
	FUnknown* second = AGainController::createInstance (nullptr);
	ASSERT_NE (first, nullptr);
	EXPECT_NE (first, second);

	// Each is handed out as its IEditController with one reference.
	void* editController = nullptr;
	ASSERT_EQ (first->queryInterface (IEditController::iid, &editController), kResultOk);
	// The IEditController pointer equals the FUnknown pointer, so createInstance returns the
	// object as its IEditController.
	EXPECT_EQ (editController, static_cast<void*> (first));
	static_cast<IEditController*> (editController)->release ();

	// Each release returning 0 shows that every instance held exactly one reference and is now
	// destroyed.
	EXPECT_EQ (first->release (), 0u);
	EXPECT_EQ (second->release (), 0u);
}

} // namespace
} // namespace Test
} // namespace Vastor
