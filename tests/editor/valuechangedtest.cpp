// The editor's control handling: status texts, group bypass store, zoom, preset buttons
// and the tags that only reach the base.

#include "editor/clipboard.h"
#include "editor/editortags.h"
#include "editortestsupport.h"
#include "entry/ids.h"

#include "vstgui/lib/controls/cbuttons.h"
#include "vstgui/lib/controls/ctextlabel.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <string>

namespace Steinberg
{
namespace Vst
{
namespace
{

using EditorTest::ControllerHolder;
using EditorTest::EditorRef;
using EditorTest::EditorUnderTest;

// A control the user is editing: tag, value and, for list parameters, plain units.
VSTGUI::SharedPointer<VSTGUI::CControl> editedControl (int32_t tag, float value, float max = 1.f)
{
	auto control =
	    VSTGUI::owned (new VSTGUI::CTextButton (VSTGUI::CRect (0, 0, 10, 10), nullptr, tag));
	control->setMax (max);
	control->setValue (value);
	control->beginEdit ();
	return control;
}

class ValueChanged : public EditorTest::EditorFixture
{
protected:
	void SetUp () override
	{
		EditorFixture::SetUp ();
		ASSERT_TRUE (editor->buildWithoutWindow ());
		controller.handler.edits.clear ();
	}

	void change (int32_t tag, float value, float max = 1.f)
	{
		auto control = editedControl (tag, value, max);
		editor->valueChanged (control);
		control->endEdit ();
	}

	std::string status () const { return editor->statusText; }
};

struct StatusCase
{
	int32_t tag;
	float value;
	float max;
	const char* text;
};

std::ostream& operator<< (std::ostream& os, const StatusCase& c)
{
	return os << "tag " << c.tag << " at " << c.value;
}

class ValueChangedStatus : public ValueChanged, public ::testing::WithParamInterface<StatusCase>
{
};

TEST_P (ValueChangedStatus, ShowsTheControlInTheStatusLineAndReportsTheEdit)
{
	const auto& c = GetParam ();
	change (c.tag, c.value, c.max);
	EXPECT_EQ (status (), c.text);
	EXPECT_EQ (editor->statusLabel->getText (), c.text);
	// Then the base hands the value to the controller and the host.
	const auto edits = controller.handler.editsOf (static_cast<ParamID> (c.tag));
	ASSERT_EQ (edits.size (), 1u);
	EXPECT_NEAR (edits[0], c.value / c.max, 1e-6);
}

INSTANTIATE_TEST_SUITE_P (Tags, ValueChangedStatus,
                          ::testing::Values (StatusCase{kWidenId, 0.2f, 1.f, "Widen 20.00"},
                                             StatusCase{kWidenId, 1.f, 1.f, "Widen 100.00"},
                                             StatusCase{kFreqId, 0.7f, 1.f, "Frequency"},
                                             StatusCase{kColorId, 0.555f, 1.f, "Color 55.50"},
                                             StatusCase{kFocusId, 0.f, 1.f, "Focus 0.00"},
                                             StatusCase{kBypassId, 1.f, 1.f, "Bypass"},
                                             StatusCase{kDynamicId, 1.f, 1.f, "Dynamic"},
                                             StatusCase{kCheckMonoId, 0.f, 1.f, "Check Mono"},
                                             StatusCase{kModeId, 3.f, 10.f, "Mode"},
                                             StatusCase{kGroupId, 2.f, 3.f, "Group 3"},
                                             StatusCase{kGroupId, 0.f, 3.f, "Group 1"}));

TEST_F (ValueChanged, ByPassGroupIsStoredForTheGroupOfTheGroupParameter)
{
	controller->setParamNormalized (kGroupId, 1.0);
	change (kBypGroupId, 1.f);
	EXPECT_EQ (groupBypass[3], 1.f);
	EXPECT_EQ (groupBypass[0] + groupBypass[1] + groupBypass[2], 0.f);
	EXPECT_EQ (status (), "Bypass 3");
	EXPECT_EQ (controller.handler.editsOf (kBypGroupId), std::vector<ParamValue>{1.0});

	controller->setParamNormalized (kGroupId, 0.0);
	change (kBypGroupId, 1.f);
	EXPECT_EQ (groupBypass[0], 1.f);
	EXPECT_EQ (status (), "Bypass 0");

	// Back to active for group 0; group 3 keeps its value.
	change (kBypGroupId, 0.f);
	EXPECT_EQ (groupBypass[0], 0.f);
	EXPECT_EQ (groupBypass[3], 1.f);
}

// Size set to its default in the window (a reset to default) gives the zoom the window opens at.
TEST_F (ValueChanged, SizeAtItsDefaultZoomsToTheOpeningZoom)
{
	change (kSizeId, 1.f);
	ASSERT_DOUBLE_EQ (editor->getZoomFactor (), 0.75);
	const auto* size = controller->getParameterObject (kSizeId);
	ASSERT_NE (size, nullptr);
	change (kSizeId, static_cast<float> (size->getInfo ().defaultNormalizedValue));
	EXPECT_DOUBLE_EQ (editor->getZoomFactor (), 1.0);
}

TEST_F (ValueChanged, TwoInstancesShareTheGroupBypassTable)
{
	ControllerHolder otherController;
	EditorRef otherEditor{new EditorUnderTest (otherController.get ())};

	controller->setParamNormalized (kGroupId, 2.0 / 3.0);
	change (kBypGroupId, 1.f);

	// The other instance, on group 3 too, reports that value on its next timer step.
	otherController->setParamNormalized (kGroupId, 2.0 / 3.0);
	otherEditor->timerTick (1000);
	EXPECT_EQ (otherController.handler.editsOf (kBypGroupId), std::vector<ParamValue>{1.0});
	// Once: later steps find the parameter at the group's value.
	otherEditor->timerTick (1100);
	otherEditor->timerTick (1200);
	EXPECT_EQ (otherController.handler.editsOf (kBypGroupId), std::vector<ParamValue>{1.0});

	// Back to active in the other editor reaches the first one's host on its next step.
	ASSERT_TRUE (otherEditor->buildWithoutWindow ());
	auto control = editedControl (kBypGroupId, 0.f);
	otherEditor->valueChanged (control);
	control->endEdit ();
	controller.handler.edits.clear ();
	editor->timerTick (1000);
	EXPECT_EQ (controller.handler.editsOf (kBypGroupId), std::vector<ParamValue>{0.0});
}

struct ZoomCase
{
	float size;
	double zoom;
};

std::ostream& operator<< (std::ostream& os, const ZoomCase& c)
{
	return os << "size " << c.size;
}

class ValueChangedZoom : public ValueChanged, public ::testing::WithParamInterface<ZoomCase>
{
};

TEST_P (ValueChangedZoom, SizeControlSetsTheZoom)
{
	change (kSizeId, GetParam ().size);
	EXPECT_DOUBLE_EQ (editor->getZoomFactor (), GetParam ().zoom);
	EXPECT_EQ (controller.handler.editsOf (kSizeId).size (), 1u);
	EXPECT_EQ (status (), "---"); // Size writes no status
}

// Index v * 2 + 0.49 truncated: 0 gives 2.0 (not 1.0), 1 gives 1.0, 2 gives 0.75.
INSTANTIATE_TEST_SUITE_P (Sizes, ValueChangedZoom,
                          ::testing::Values (ZoomCase{0.f, 2.0}, ZoomCase{0.25f, 2.0},
                                             ZoomCase{0.26f, 1.0}, ZoomCase{0.5f, 1.0},
                                             ZoomCase{0.75f, 1.0}, ZoomCase{0.76f, 0.75},
                                             ZoomCase{1.f, 0.75}));

TEST_F (ValueChanged, PresetButtonsDoNothingAtOrBelowHalf)
{
	const int32_t tags[] = {kLoadPresetTag, kSavePresetTag, kCopyPresetTag, kPastePresetTag};
	for (int32_t tag : tags)
		for (float v : {0.f, 0.5f})
			change (tag, v);
	EXPECT_EQ (status (), "---");
	EXPECT_TRUE (controller.handler.edits.empty ());
}

TEST_F (ValueChanged, CopyAndPasteShowTheirStatusAndNeverReachTheBase)
{
	controller->setParamNormalized (kWidenId, 0.2);
	change (kCopyPresetTag, 1.f);
	EXPECT_EQ (status (), "Pr to Clip");
	EXPECT_TRUE (controller.handler.edits.empty ());
	change (kCopyPresetTag, 0.f); // the release
	EXPECT_EQ (status (), "Pr to Clip");

	controller->setParamNormalized (kWidenId, 0.9);
	change (kPastePresetTag, 1.f);
	EXPECT_EQ (status (), "Pr From Clip");
	EXPECT_NEAR (controller->getParamNormalized (kWidenId), 0.2, 1e-6);
	EXPECT_TRUE (controller.handler.editsOf (kPastePresetTag).empty ());

	TextClipboard::shared ().setText ("no preset here", nullptr);
	change (kPastePresetTag, 1.f);
	EXPECT_EQ (status (), "Paste Failed");
}

TEST_F (ValueChanged, OtherTagsOnlyReachTheBase)
{
	const int32_t tags[] = {kStaticLabel1Tag,
	                        kStaticLabel2Tag,
	                        kStaticLabel3Tag,
	                        kStaticLabel4Tag,
	                        kSendTextTag,
	                        -5,
	                        12345};
	for (int32_t tag : tags)
		change (tag, 1.f);
	EXPECT_EQ (status (), "---");
	EXPECT_EQ (groupBypass[0], 0.f);
	EXPECT_DOUBLE_EQ (editor->getZoomFactor (), 1.0);
	EXPECT_TRUE (controller.handler.edits.empty ());
}

TEST_F (ValueChanged, ValuesSetByTheHostOrTheBindingAreNoEdits)
{
	// The parameter binding calls the listener for values it sets; the control is not being
	// edited then, so neither status, zoom nor the group table change.
	auto size =
	    VSTGUI::owned (new VSTGUI::CTextButton (VSTGUI::CRect (0, 0, 10, 10), nullptr, kSizeId));
	size->setValue (0.f);
	editor->valueChanged (size);
	auto bypGroup = VSTGUI::owned (
	    new VSTGUI::CTextButton (VSTGUI::CRect (0, 0, 10, 10), nullptr, kBypGroupId));
	bypGroup->setValue (1.f);
	editor->valueChanged (bypGroup);
	auto widen =
	    VSTGUI::owned (new VSTGUI::CTextButton (VSTGUI::CRect (0, 0, 10, 10), nullptr, kWidenId));
	widen->setValue (0.4f);
	editor->valueChanged (widen);

	EXPECT_DOUBLE_EQ (editor->getZoomFactor (), 1.0);
	EXPECT_EQ (groupBypass[0], 0.f);
	EXPECT_EQ (status (), "---");
	EXPECT_TRUE (controller.handler.edits.empty ());

	// The same through the host: a changed parameter updates its bound controls only.
	controller->setParamNormalized (kSizeId, 0.0);
	controller->setParamNormalized (kWidenId, 0.7);
	EXPECT_DOUBLE_EQ (editor->getZoomFactor (), 1.0);
	EXPECT_EQ (status (), "---");
}

TEST (ValueChangedBeforeOpen, WithoutStatusLineNoTextAndNoGroupStore)
{
	std::fill (std::begin (groupBypass), std::end (groupBypass), 0.f);
	ControllerHolder controller;
	EditorRef editor{new EditorUnderTest (controller.get ())};
	for (int32_t tag : {0, 1, 2, 3, 4, 5, 6, 7, 30, 31, 21})
	{
		auto control = editedControl (tag, 1.f);
		editor->valueChanged (control);
		control->endEdit ();
	}
	EXPECT_STREQ (editor->statusText, "");
	EXPECT_EQ (groupBypass[0], 0.f);
	// The copy still ran.
	EXPECT_EQ (std::string (editor->copyBuffer).rfind ("Vastor 020000\n", 0), 0u);
	// The Size control zooms without a window as well.
	auto size = editedControl (kSizeId, 1.f);
	editor->valueChanged (size);
	size->endEdit ();
	EXPECT_DOUBLE_EQ (editor->getZoomFactor (), 0.75);
}

} // namespace
} // namespace Vst
} // namespace Steinberg
