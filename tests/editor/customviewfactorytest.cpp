// The custom-view factory: names, rectangles, tags, listeners and settings.

#include "editor/demogainstaticvectorimage.h"
#include "editor/demogainvectorknob.h"
#include "editor/demogainvectorknoba.h"
#include "editor/demogainvectormeter.h"
#include "editortestsupport.h"
#include "entry/ids.h"

#include "vstgui/uidescription/uiattributes.h"

#include <gtest/gtest.h>

namespace Steinberg
{
namespace Vst
{
namespace
{

using VSTGUI::CRect;

// Fixture for the custom-view factory tests; each test gets a fresh controller and editor from
// EditorFixture, and make asks that controller for one view by name.
class CustomViewFactory : public EditorTest::EditorFixture
{
protected:
	VSTGUI::SharedPointer<VSTGUI::CView> make (const char* name, VSTGUI::VST3Editor* withEditor)
	{
		// owned adopts the pointer createCustomView returns without adding a reference, so the
		// view is released when the returned SharedPointer goes out of scope. An unknown name
		// gives an empty pointer, which the tests compare against nullptr.
		return VSTGUI::owned (
		    controller->createCustomView (name, VSTGUI::UIAttributes (), nullptr, withEditor));
	}
};

struct ViewRow
{
	const char* name;
	int32_t tag;
	CRect rect;
};

// Every name the factory is expected to accept, with the tag and view rectangle it must give. The
// small vectorknob rows and the large customknob rows expect the same tags 0 to 3.
const ViewRow kRows[] = {
    {"staticlabel1", 15, CRect (0, 0, 248, 38)},
    {"staticlabel2", 16, CRect (560, 580, 800, 620)},
    {"staticlabel3", 17, CRect (0, 580, 290, 620)},
    {"staticlabel4", 18, CRect (550, 0, 800, 38)},
    {"vectorknob1", 0, CRect (717, 7, 741, 31)},
    {"vectorknob2", 1, CRect (682, 7, 706, 31)},
    {"vectorknob3", 2, CRect (442, 587, 466, 611)},
    {"vectorknob4", 3, CRect (492, 587, 516, 611)},
    {"customknob1", 0, CRect (25, 390, 185, 550)},
    {"customknob2", 1, CRect (220, 390, 380, 550)},
    {"customknob3", 2, CRect (415, 390, 575, 550)},
    {"customknob4", 3, CRect (415, 390, 575, 550)},
    {"custommeter1", 10, CRect (30, 80, 380, 255)},
};

// ASSERT_NE returns from the whole test at the first name that yields no control, because the
// checks after it would dereference a null pointer. Each message carries the row name so a failure
// shows which entry broke.
TEST_F (CustomViewFactory, EveryNameGivesAControlWithItsRectangleTagAndTheEditorAsListener)
{
	for (const auto& row : kRows)
	{
		auto view = make (row.name, editor.editor);
		auto* control = dynamic_cast<VSTGUI::CControl*> (view.get ());
		ASSERT_NE (control, nullptr) << row.name;
		EXPECT_EQ (control->getViewSize (), row.rect) << row.name;
		EXPECT_EQ (control->getTag (), row.tag) << row.name;
		// The editor is cast to IControlListener* before comparing, so both sides point at the
		// same base subobject. Under multiple inheritance that address can differ from the
		// editor's own address.
		EXPECT_EQ (control->getListener (), static_cast<VSTGUI::IControlListener*> (editor.editor))
		    << row.name;
	}
}

// With a null editor the factory must still build every control, but it attaches no listener to
// it.
TEST_F (CustomViewFactory, WithoutAnEditorTheViewsHaveNoListener)
{
	for (const auto& row : kRows)
	{
		auto view = make (row.name, nullptr);
		auto* control = dynamic_cast<VSTGUI::CControl*> (view.get ());
		ASSERT_NE (control, nullptr) << row.name;
		EXPECT_EQ (control->getListener (), nullptr) << row.name;
	}
}

TEST_F (CustomViewFactory, OtherNamesGiveNothing)
{
	// Near misses of accepted names: a different case, a trailing space, a missing number, a
	// number past the last knob, the empty string and an unrelated name. All of them must give
	// nothing, so matching is exact.
	for (const char* name : {"Staticlabel1", "staticlabel1 ", "CUSTOMMETER1", "customknob5",
	                         "staticlabel", "", "MessageController"})
		EXPECT_EQ (make (name, editor.editor), nullptr) << "'" << name << "'";
	// A null name must give an empty pointer rather than be dereferenced.
	EXPECT_EQ (make (nullptr, editor.editor), nullptr);
}

TEST_F (CustomViewFactory, ShapesGetKindAndFractionAndIgnoreTheMouse)
{
	// Expected shape kind and edge fraction for each of the four static labels.
	const struct
	{
		const char* name;
		int32_t kind;
		float fraction;
	} shapes[] = {{"staticlabel1", 0, 0.3f},
	              {"staticlabel2", 4, 0.35f},
	              {"staticlabel3", 3, 0.4f},
	              {"staticlabel4", 1, 0.3f}};
	for (const auto& s : shapes)
	{
		auto view = make (s.name, editor.editor);
		auto* shape = dynamic_cast<DemoGain_StaticVectorImage*> (view.get ());
		ASSERT_NE (shape, nullptr) << s.name;
		EXPECT_EQ (shape->shapeKind, s.kind) << s.name;
		EXPECT_EQ (shape->edgeFraction, s.fraction) << s.name;
		// The labels are drawing-only, so mouse input is switched off on them.
		EXPECT_FALSE (shape->getMouseEnabled ()) << s.name;
		// The shape's drawing area must equal its view rectangle.
		EXPECT_EQ (shape->drawArea, shape->getViewSize ()) << s.name;
	}
}

TEST_F (CustomViewFactory, SmallKnobsStartAtTheirParameterValues)
{
	// The parameters are set before the knobs are made, so the check below shows that the factory
	// copies each parameter's current value at creation. Rows pair up by index, e.g. vectorknob3
	// starts at kColorId's 0.75.
	const ParamID ids[] = {kWidenId, kFreqId, kColorId, kFocusId};
	const double values[] = {0.25, 0.5, 0.75, 1.0};
	for (int i = 0; i < 4; ++i)
		controller->setParamNormalized (ids[i], values[i]);
	const char* names[] = {"vectorknob1", "vectorknob2", "vectorknob3", "vectorknob4"};
	for (int i = 0; i < 4; ++i)
	{
		auto view = make (names[i], editor.editor);
		auto* knob = dynamic_cast<DemoGain_VectorKnob*> (view.get ());
		ASSERT_NE (knob, nullptr) << names[i];
		EXPECT_FLOAT_EQ (knob->getValue (), static_cast<float> (values[i])) << names[i];
		EXPECT_EQ (knob->getDrawStyle (), 0) << names[i];
		EXPECT_TRUE (knob->wantsFocus ()) << names[i];
	}
}

TEST_F (CustomViewFactory, LargeKnobsGetTheirTextsAndFaces)
{
	const struct
	{
		const char* name;
		const char* title;
		const char* unit;
		const char* firstLabel;
		const char* fourthLabel;
		const char* lastLabel;
		bool compact;
		bool focus;
	} knobs[] = {
	    {"customknob1", "WIDEN", "%", "0", "30", "100", false, false},
	    {"customknob2", "FREQ", "Hz", "100", "1k", "5k", true, true},
	    {"customknob3", "COLOR", "-", "0", "30", "100", true, true},
	    {"customknob4", "FOCUS", "%", "0", "30", "100", true, true},
	};
	// Widen is set to a non-zero value. The zero check further down then shows that the large
	// knobs, unlike the small ones, do not read their parameter at creation.
	controller->setParamNormalized (kWidenId, 0.8);
	for (const auto& k : knobs)
	{
		auto view = make (k.name, editor.editor);
		auto* knob = dynamic_cast<DemoGain_VectorKnobA*> (view.get ());
		ASSERT_NE (knob, nullptr) << k.name;
		EXPECT_STREQ (knob->titleText, k.title);
		EXPECT_STREQ (knob->unitText, k.unit);
		// Eleven labels, indices 0 to 10, are spot-checked at the first, fourth and last position.
		EXPECT_STREQ (knob->scaleLabels[0], k.firstLabel);
		EXPECT_STREQ (knob->scaleLabels[3], k.fourthLabel);
		EXPECT_STREQ (knob->scaleLabels[10], k.lastLabel);
		EXPECT_EQ (knob->compactFace, k.compact) << k.name;
		EXPECT_EQ (knob->wantsFocus (), k.focus) << k.name;
		EXPECT_TRUE (knob->getMouseEnabled ()) << k.name;
		EXPECT_EQ (knob->scaleLabelCount, 11);
		// The binding sets the value later; the factory leaves it at 0.
		EXPECT_EQ (knob->getValue (), 0.f) << k.name;
	}
}

TEST_F (CustomViewFactory, MeterPointsAtTheControllersPolarArrays)
{
	auto view = make ("custommeter1", editor.editor);
	auto* meter = dynamic_cast<DemoGain_VectorMeter*> (view.get ());
	ASSERT_NE (meter, nullptr);
	// The arrays decay to pointers here, so this checks that the meter reads the controller's own
	// storage rather than a copy. Writes into the controller's arrays then show up in the meter.
	EXPECT_EQ (meter->inputLevels, controller->inputPolar);
	EXPECT_EQ (meter->outputLevels, controller->trafoPolar);
	EXPECT_EQ (meter->levelCount, 128);
	EXPECT_EQ (meter->getValue (), 0.f);
	EXPECT_STREQ (meter->titleText, "INPUT LEVEL");
	EXPECT_STREQ (meter->unitText, "dBfs");
	EXPECT_STREQ (meter->scaleLabels[0], "-50");
	EXPECT_STREQ (meter->scaleLabels[1], "45");
	EXPECT_STREQ (meter->scaleLabels[10], "0");
	EXPECT_EQ (meter->scaleLabelCount, 11);
	// The arc runs from -3π/4 to -π/4, a span of π/2.
	EXPECT_DOUBLE_EQ (meter->arcStart, -3.0 * 3.141592653589793 / 4.0);
	EXPECT_DOUBLE_EQ (meter->arcEnd, -3.141592653589793 / 4.0);
	EXPECT_TRUE (meter->wantsFocus ());

	// A second meter for the same controller shares the arrays.
	auto other = make ("custommeter1", nullptr);
	// The second meter is built without an editor, yet it must still point at the same controller
	// array.
	EXPECT_EQ (dynamic_cast<DemoGain_VectorMeter*> (other.get ())->outputLevels,
	           controller->trafoPolar);
}

} // namespace
} // namespace Vst
} // namespace Steinberg
