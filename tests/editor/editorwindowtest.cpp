// The editor window: createView, the zoom it records, the content of "again.uidesc" as
// the editor builds it, the frame settings and the status line.

#include "editor/demogainstaticvectorimage.h"
#include "editor/demogainvectorknob.h"
#include "editor/demogainvectorknoba.h"
#include "editor/demogainvectormeter.h"
#include "editor/x11runloop.h"
#include "editortestsupport.h"
#include "entry/ids.h"
#include "pollrunloopplugframe.h"
#include "tests/reopen/pollrunloop.h"
#include "tests/reopen/xserverprobe.h"
#include "tests/support/hostdisplay.h"

#include "pluginterfaces/base/funknownimpl.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/cbuttons.h"
#include "vstgui/lib/controls/ctextedit.h"
#include "vstgui/lib/controls/ctextlabel.h"
#include "vstgui/lib/events.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

namespace Steinberg
{
namespace Vst
{
namespace
{

using EditorTest::ControllerHolder;
using EditorTest::EditorRef;
using EditorTest::EditorUnderTest;
using VSTGUI::CRect;
using VSTGUI::CView;

//------------------------------------------------------------------------
TEST (CreateView, OnlyTheNameEditorGivesAnEditor)
{
	ControllerHolder controller;
	auto* view = controller->createView ("editor");
	ASSERT_NE (view, nullptr);
	EXPECT_NE (dynamic_cast<myVST3Editor2*> (view), nullptr);
	ViewRect size;
	ASSERT_EQ (view->getSize (&size), kResultTrue);
	EXPECT_GE (size.getWidth (), 800);
	EXPECT_GE (size.getHeight (), 695);
	EXPECT_EQ (view->release (), 0u); // the caller held the only reference

	for (const char* name : {"Editor", "editor ", "", "EDITOR", "edit"})
		EXPECT_EQ (controller->createView (name), nullptr) << "'" << name << "'";
	EXPECT_EQ (controller->createView (nullptr), nullptr);
}

struct ZoomCase
{
	double size;
	double zoom;
};

std::ostream& operator<< (std::ostream& os, const ZoomCase& c)
{
	return os << "size " << c.size;
}

class CreateViewZoom : public ::testing::TestWithParam<ZoomCase>
{
};

TEST_P (CreateViewZoom, RecordsTheZoomOfTheSizeParameterUntilOpen)
{
	ControllerHolder controller;
	controller->setParamNormalized (kSizeId, GetParam ().size);
	auto* view = controller->createView ("editor");
	ASSERT_NE (view, nullptr);
	auto* editor = static_cast<myVST3Editor2*> (view);
	EXPECT_DOUBLE_EQ (editor->getZoomFactor (), GetParam ().zoom);
	view->release ();

	// Opening always starts at 1.0.
	EditorRef opened{new EditorUnderTest (controller.get ())};
	opened->setZoomFactor (GetParam ().zoom);
	ASSERT_TRUE (opened->buildWithoutWindow ());
	EXPECT_DOUBLE_EQ (opened->getZoomFactor (), 1.0);
}

// Index v * 2 + 0.49 truncated: below about 0.255 is 0 (1.0), below about 0.755 is 1 (0.75),
// the rest 2 (0.5).
INSTANTIATE_TEST_SUITE_P (Sizes, CreateViewZoom,
                          ::testing::Values (ZoomCase{0.0, 1.0}, ZoomCase{0.2, 1.0},
                                             ZoomCase{0.25, 1.0}, ZoomCase{0.26, 0.75},
                                             ZoomCase{0.3, 0.75}, ZoomCase{0.75, 0.75},
                                             ZoomCase{0.76, 0.5}, ZoomCase{0.8, 0.5},
                                             ZoomCase{1.0, 0.5}));

TEST (EditorOpen, FailsWithoutTheDescription)
{
	ControllerHolder controller;
	EditorRef editor{new EditorUnderTest (controller.get (), "missing.uidesc")};
	// The base fails before it touches the parent window, so no window system is needed.
	EXPECT_FALSE (editor->open (nullptr, VSTGUI::PlatformType::kDefaultNative));
	EXPECT_EQ (editor->statusLabel, nullptr);
	// The frame the base made and released is not kept, so closing (as a host's removed
	// does) touches nothing.
	EXPECT_EQ (editor->getFrame (), nullptr);
	editor->close ();
}

//------------------------------------------------------------------------
// The template built as the editor builds it, with the controller as delegate.
class EditorContent : public EditorTest::EditorFixture
{
protected:
	void SetUp () override
	{
		EditorFixture::SetUp ();
		ASSERT_TRUE (editor->buildWithoutWindow ());
	}

	// Every view below the frame with its rectangle in frame coordinates and its container.
	// (Views of a frame that was never opened are not attached, so they know no parent.)
	struct Placed
	{
		CView* view;
		CRect rect;
		VSTGUI::CViewContainer* container;
	};

	std::vector<Placed> placed () const
	{
		std::vector<Placed> result;
		walk (editor->getFrame (), VSTGUI::CPoint (0, 0), result);
		return result;
	}

	static void walk (VSTGUI::CViewContainer* container, VSTGUI::CPoint offset,
	                  std::vector<Placed>& result)
	{
		container->forEachChild (
		    [&] (CView* child)
		    {
			    CRect r = child->getViewSize ();
			    r.offset (offset.x, offset.y);
			    result.push_back ({child, r, container});
			    if (auto* inner = child->asViewContainer ())
				    walk (inner, r.getTopLeft (), result);
		    });
	}

	template <typename T>
	std::vector<T*> all () const
	{
		std::vector<T*> result;
		for (const auto& p : placed ())
			if (auto* t = dynamic_cast<T*> (p.view))
				result.push_back (t);
		return result;
	}

	CRect frameRect (CView* view) const
	{
		for (const auto& p : placed ())
			if (p.view == view)
				return p.rect;
		return {};
	}

	VSTGUI::CViewContainer* containerOf (CView* view) const
	{
		for (const auto& p : placed ())
			if (p.view == view)
				return p.container;
		return nullptr;
	}
};

TEST_F (EditorContent, FrameIsAtLeast800By695AndDark)
{
	auto* frame = editor->getFrame ();
	EXPECT_GE (frame->getWidth (), 800);
	EXPECT_GE (frame->getHeight (), 695);
	EXPECT_EQ (frame->getBackgroundColor (), VSTGUI::CColor (52, 52, 52, 255));
	EXPECT_EQ (frame->getBackground (), nullptr);
	EXPECT_FALSE (frame->focusDrawingEnabled ());
}

TEST_F (EditorContent, HoldsEveryCustomViewOnce)
{
	std::multiset<std::pair<int32_t, std::string>> found;
	for (auto* v : all<DemoGain_StaticVectorImage> ())
		found.insert ({v->getTag (), "shape"});
	for (auto* v : all<DemoGain_VectorKnob> ())
		found.insert ({v->getTag (), "small knob"});
	for (auto* v : all<DemoGain_VectorKnobA> ())
		found.insert ({v->getTag (), "large knob"});
	for (auto* v : all<DemoGain_VectorMeter> ())
		found.insert ({v->getTag (), "meter"});
	const std::multiset<std::pair<int32_t, std::string>> expected = {
	    {15, "shape"},     {16, "shape"},     {17, "shape"},     {18, "shape"},
	    {0, "small knob"}, {1, "small knob"}, {2, "small knob"}, {3, "small knob"},
	    {0, "large knob"}, {1, "large knob"}, {2, "large knob"}, {3, "large knob"},
	    {10, "meter"},
	};
	EXPECT_EQ (found, expected);
	// They lie directly in the template, so their rectangles are the frame's.
	for (auto* v : all<DemoGain_VectorMeter> ())
		EXPECT_EQ (frameRect (v), CRect (30, 80, 380, 255));
}

TEST_F (EditorContent, BindsAControlToEveryParameterTheEditorHandles)
{
	std::map<int32_t, int> controlsPerTag;
	for (auto* control : all<VSTGUI::CControl> ())
		if (control->getListener () == static_cast<VSTGUI::IControlListener*> (editor.editor))
			++controlsPerTag[control->getTag ()];
	for (int32_t tag : {4, 5, 6, 7, 30, 31, 2000})
		EXPECT_EQ (controlsPerTag[tag], 1) << "tag " << tag;
	// Tags 0 to 3: a small and a large knob each.
	for (int32_t tag : {0, 1, 2, 3})
		EXPECT_EQ (controlsPerTag[tag], 2) << "tag " << tag;
}

TEST_F (EditorContent, PresetButtonsAreMomentary)
{
	for (int32_t tag : {19, 20, 21, 22})
	{
		int found = 0;
		for (auto* button : all<VSTGUI::CTextButton> ())
		{
			if (button->getTag () != tag)
				continue;
			++found;
			EXPECT_EQ (button->getStyle (), VSTGUI::CTextButton::kKickStyle) << "tag " << tag;
			EXPECT_EQ (button->getListener (),
			           static_cast<VSTGUI::IControlListener*> (editor.editor));
			EXPECT_FALSE (button->getTitle ().empty ());
		}
		EXPECT_EQ (found, 1) << "tag " << tag;
	}
}

TEST_F (EditorContent, MessageGroupHasATextFieldAndASendButton)
{
	// The sub-controller registered itself and governs the text field and the button.
	ASSERT_EQ (controller->uiMessageControllers.size (), 1u);
	auto edits = all<VSTGUI::CTextEdit> ();
	ASSERT_EQ (edits.size (), 1u);
	EXPECT_EQ (edits[0]->getText (), "Hello Fifth!");
	auto* group = containerOf (edits[0]);
	ASSERT_NE (group, nullptr);
	EXPECT_NE (group, static_cast<VSTGUI::CViewContainer*> (editor->getFrame ()));
	int sendButtons = 0;
	group->forEachChild (
	    [&] (CView* child)
	    {
		    if (auto* control = dynamic_cast<VSTGUI::CControl*> (child))
			    if (control->getTag () == 1000)
			    {
				    ++sendButtons;
				    EXPECT_NE (control->getListener (),
				               static_cast<VSTGUI::IControlListener*> (editor.editor));
			    }
	    });
	EXPECT_EQ (sendButtons, 1);

	editor->closeWithoutWindow ();
	EXPECT_TRUE (controller->uiMessageControllers.empty ());
}

TEST_F (EditorContent, NoControlOrLabelOverlapsAnother)
{
	// Only the decorative shapes, which take no mouse, may lie under other views that the
	// custom-view factory places (the small knobs on the top right shape).
	auto isShape = [] (CView* v)
	{ return dynamic_cast<DemoGain_StaticVectorImage*> (v) != nullptr; };
	auto isFixed = [&] (CView* v)
	{
		return isShape (v) || dynamic_cast<DemoGain_VectorKnob*> (v) ||
		       dynamic_cast<DemoGain_VectorKnobA*> (v) || dynamic_cast<DemoGain_VectorMeter*> (v);
	};
	std::vector<Placed> views;
	for (const auto& p : placed ())
		if (!p.view->asViewContainer ())
			views.push_back (p);
	ASSERT_GT (views.size (), 30u);
	const auto overlap = [] (const CRect& a, const CRect& b)
	{ return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom; };
	const CRect window (0, 0, 800, 695);
	for (size_t i = 0; i < views.size (); ++i)
	{
		const CRect& a = views[i].rect;
		EXPECT_TRUE (window.rectInside (a)) << "view " << i << " lies outside the window";
		for (size_t j = i + 1; j < views.size (); ++j)
		{
			if (isFixed (views[i].view) && isFixed (views[j].view) &&
			    (isShape (views[i].view) || isShape (views[j].view)))
				continue;
			const CRect& b = views[j].rect;
			EXPECT_FALSE (overlap (a, b))
			    << "views " << i << " (" << a.left << ", " << a.top << ", " << a.right << ", "
			    << a.bottom << ") and " << j << " (" << b.left << ", " << b.top << ", " << b.right
			    << ", " << b.bottom << ") overlap";
		}
	}
}

TEST_F (EditorContent, LargeKnobsStandSideBySideInTheOrderOfTheirParameters)
{
	auto knobs = all<DemoGain_VectorKnobA> ();
	ASSERT_EQ (knobs.size (), 4u);
	std::sort (knobs.begin (), knobs.end (),
	           [] (auto* a, auto* b) { return a->getTag () < b->getTag (); });
	const CRect first = frameRect (knobs[0]);
	for (size_t i = 0; i < knobs.size (); ++i)
	{
		const CRect r = frameRect (knobs[i]);
		EXPECT_EQ (r.getSize (), first.getSize ()) << "tag " << knobs[i]->getTag ();
		EXPECT_EQ (r.top, first.top) << "tag " << knobs[i]->getTag ();
		EXPECT_EQ (knobs[i]->getMouseableArea (), knobs[i]->getViewSize ())
		    << "tag " << knobs[i]->getTag () << " takes the mouse where it is drawn";
		if (i > 0)
		{
			EXPECT_GE (r.left, frameRect (knobs[i - 1]).right)
			    << "tag " << knobs[i]->getTag () << " lies right of tag "
			    << knobs[i - 1]->getTag ();
		}
	}
}

TEST_F (EditorContent, SmallKnobCaptionsAreCentredUnderTheirKnobs)
{
	const struct
	{
		const char* caption;
		int32_t tag;
	} rows[] = {{"Widen", kWidenId}, {"Freq", kFreqId}, {"Color", kColorId}, {"Focus", kFocusId}};
	for (const auto& row : rows)
	{
		SCOPED_TRACE (row.caption);
		std::vector<CRect> labels;
		for (auto* label : all<VSTGUI::CTextLabel> ())
			if (label->getText () == row.caption)
				labels.push_back (frameRect (label));
		std::vector<CRect> knobs;
		for (auto* knob : all<DemoGain_VectorKnob> ())
			if (knob->getTag () == row.tag)
				knobs.push_back (frameRect (knob));
		ASSERT_EQ (labels.size (), 1u);
		ASSERT_EQ (knobs.size (), 1u);
		EXPECT_DOUBLE_EQ (labels[0].getCenter ().x, knobs[0].getCenter ().x);
		EXPECT_GE (labels[0].top, knobs[0].bottom);
		EXPECT_LE (labels[0].top, knobs[0].bottom + 10);
	}
}

//------------------------------------------------------------------------
// The mouse on the window's content, through the frame as the platform window hands it on.
class EditorMouse : public EditorContent
{
protected:
	void SetUp () override
	{
		EditorContent::SetUp ();
		// Attached as open attaches them, so that the views know their frame.
		editor->getFrame ()->attached (editor->getFrame ());
		controller.handler.edits.clear ();
		controller.handler.begun.clear ();
	}

	void send (VSTGUI::Event& event) { editor->getFrame ()->dispatchEvent (event); }

	// A left-button drag from one point to another in a few steps, in frame coordinates.
	void drag (VSTGUI::CPoint from, VSTGUI::CPoint to)
	{
		VSTGUI::MouseEventButtonState left (VSTGUI::MouseButton::Left);
		VSTGUI::MouseDownEvent down (from, left);
		send (down);
		for (int step = 1; step <= 4; ++step)
		{
			VSTGUI::MouseMoveEvent move (from + (to - from) * (step / 4.), left);
			send (move);
		}
		VSTGUI::MouseUpEvent up (to, left);
		send (up);
	}

	void wheel (VSTGUI::CPoint at)
	{
		VSTGUI::MouseWheelEvent event;
		event.mousePosition = at;
		event.deltaY = 1.;
		send (event);
	}

	// The ids the host heard an edit or a begun edit of.
	std::set<ParamID> editedIds () const
	{
		std::set<ParamID> ids (controller.handler.begun.begin (), controller.handler.begun.end ());
		for (const auto& e : controller.handler.edits)
			ids.insert (e.id);
		return ids;
	}
};

TEST_F (EditorMouse, EachLargeKnobTakesItsOwnDrag)
{
	for (auto* knob : all<DemoGain_VectorKnobA> ())
	{
		SCOPED_TRACE (knob->getTag ());
		controller.handler.edits.clear ();
		controller.handler.begun.clear ();
		const VSTGUI::CPoint centre = frameRect (knob).getCenter ();
		// From straight up (value 0.5) a quarter turn clockwise.
		drag (centre + VSTGUI::CPoint (0, -50), centre + VSTGUI::CPoint (50, 0));
		EXPECT_EQ (editedIds (), std::set<ParamID>{static_cast<ParamID> (knob->getTag ())});
		EXPECT_FALSE (controller.handler.edits.empty ());
		EXPECT_GT (knob->getValue (), 0.5f);
	}
}

// The meter shows a read-only parameter: neither a drag nor the wheel on it edits anything.
TEST_F (EditorMouse, MeterSendsNoEdit)
{
	auto meters = all<DemoGain_VectorMeter> ();
	ASSERT_EQ (meters.size (), 1u);
	const CRect area = frameRect (meters[0]);
	const VSTGUI::CPoint centre = area.getCenter ();
	drag (centre, centre + VSTGUI::CPoint (60, -60));
	drag (VSTGUI::CPoint (area.left + 5, area.bottom - 5),
	      VSTGUI::CPoint (area.right - 5, area.top + 5));
	wheel (centre);
	EXPECT_TRUE (editedIds ().empty ());
	EXPECT_EQ (meters[0]->getValue (), 0.f);
}

TEST_F (EditorContent, StatusLineShowsDashesInGreyArial18OnTop)
{
	auto* label = editor->statusLabel;
	ASSERT_NE (label, nullptr);
	EXPECT_STREQ (editor->statusText, "---");
	EXPECT_EQ (label->getText (), "---");
	EXPECT_EQ (label->getViewSize (), CRect (10, 675, 130, 695));
	EXPECT_EQ (label->getFont ()->getName (), "Arial");
	EXPECT_EQ (label->getFont ()->getSize (), 18);
	EXPECT_EQ (label->getFontColor (), VSTGUI::CColor (100, 100, 100, 255));
	EXPECT_EQ (label->getBackColor ().alpha, 0);
	EXPECT_EQ (label->getFrameColor ().alpha, 0);
	EXPECT_EQ (label->getHoriAlign (), VSTGUI::kLeftText);
	EXPECT_EQ (containerOf (label), static_cast<VSTGUI::CViewContainer*> (editor->getFrame ()));
	// Added after the template's views: the topmost child of the frame.
	CView* last = nullptr;
	editor->getFrame ()->forEachChild ([&] (CView* child) { last = child; });
	EXPECT_EQ (last, label);
}

TEST_F (EditorContent, ReopeningMakesANewStatusLineAndKeepsThePresetBuffers)
{
	std::strcpy (editor->statusText, "Widen 20.00");
	std::strcpy (editor->copyBuffer, "kept");
	std::strcpy (editor->presetPath, "/tmp/kept.vxr");
	editor->presetValues[3] = 0.25f;
	editor->closeWithoutWindow ();
	ASSERT_EQ (editor->getFrame (), nullptr);

	ASSERT_TRUE (editor->buildWithoutWindow ());
	EXPECT_STREQ (editor->statusText, "---");
	EXPECT_EQ (editor->statusLabel->getText (), "---");
	EXPECT_STREQ (editor->copyBuffer, "kept");
	EXPECT_STREQ (editor->presetPath, "/tmp/kept.vxr");
	EXPECT_EQ (editor->presetValues[3], 0.25f);
}

TEST (EditorSize, NullRectanglesAreRefusedBeforeAndAfterOpening)
{
	ControllerHolder controller;
	EditorRef editor{new EditorUnderTest (controller.get ())};
	IPlugView* view = editor.editor;
	for (bool opened : {false, true})
	{
		SCOPED_TRACE (opened ? "opened" : "not opened");
		if (opened)
		{
			ASSERT_TRUE (editor->buildWithoutWindow ());
		}
		EXPECT_EQ (view->onSize (nullptr), kInvalidArgument);
		EXPECT_EQ (view->checkSizeConstraint (nullptr), kInvalidArgument);
	}
}

// Only the zoom sets the window's size: the host is told not to let the user drag it, before
// opening, while open and after closing.
TEST (EditorSize, CanResizeAnswersFalse)
{
	ControllerHolder controller;
	EditorRef editor{new EditorUnderTest (controller.get ())};
	IPlugView* view = editor.editor;
	EXPECT_EQ (view->canResize (), kResultFalse);
	ASSERT_TRUE (editor->buildWithoutWindow ());
	EXPECT_EQ (view->canResize (), kResultFalse);
	editor->closeWithoutWindow ();
	EXPECT_EQ (view->canResize (), kResultFalse);
}

// A host that keeps its own window size hands that size to onSize after every zoom.
TEST_F (EditorContent, FrameStaysTheBaseSizeTimesTheZoomWhateverSizeTheHostGives)
{
	IPlugView* view = editor.editor;
	auto* frame = editor->getFrame ();
	const VSTGUI::CPoint base (frame->getWidth (), frame->getHeight ());
	EXPECT_EQ (editor->baseSize, base);

	const ViewRect hostSizes[] = {ViewRect (0, 0, 800, 729), ViewRect (0, 0, 1066, 960),
	                              ViewRect (0, 0, 1, 1),     ViewRect (0, 0, -800, -695),
	                              ViewRect (50, 50, 0, 0),   ViewRect (0, 0, kMaxInt32, kMaxInt32)};
	for (double zoom : {0.75, 2.0, 1.0, 0.75, 0.75, 2.0})
	{
		SCOPED_TRACE (::testing::Message () << "zoom " << zoom);
		editor->applyZoom (zoom);
		EXPECT_DOUBLE_EQ (frame->getWidth (), base.x * zoom);
		EXPECT_DOUBLE_EQ (frame->getHeight (), base.y * zoom);
		const ViewRect zoomed (0, 0, static_cast<int32> (std::floor (base.x * zoom)),
		                       static_cast<int32> (std::floor (base.y * zoom)));
		for (ViewRect hostSize : hostSizes)
		{
			EXPECT_EQ (view->onSize (&hostSize), kResultFalse)
			    << hostSize.getWidth () << " x " << hostSize.getHeight ();
			ViewRect asked = hostSize;
			EXPECT_EQ (view->checkSizeConstraint (&asked), kResultTrue);
			EXPECT_EQ (asked.getWidth (), zoomed.getWidth ());
			EXPECT_EQ (asked.getHeight (), zoomed.getHeight ());
		}
		// The size in whole pixels is taken, and the frame keeps its exact size.
		ViewRect whole = zoomed;
		EXPECT_EQ (view->onSize (&whole), kResultTrue);
		EXPECT_DOUBLE_EQ (frame->getWidth (), base.x * zoom);
		EXPECT_DOUBLE_EQ (frame->getHeight (), base.y * zoom);
	}
}

// A host with a real X window of 1000 x 900 for views to be attached to, its run loop and
// its frame; skipped without a display.
class EditorInAWindow : public ::testing::Test
{
protected:
	void SetUp () override
	{
		const char* displayName = std::getenv ("DISPLAY");
		if (!displayName || !*displayName)
			GTEST_SKIP () << "no X display (DISPLAY is not set)";
		ASSERT_TRUE (display.valid () && probe.valid ());
		window = display.createWindow (1000, 900);
		ASSERT_TRUE (probe.waitUntilExists (window));
	}
	void TearDown () override
	{
		if (window)
			display.destroyWindow (window);
		releaseX11RunLoop ();
	}

	Vastor::Test::HostDisplay display;
	Vastor::Test::XServerProbe probe;
	ControllerHolder controller;
	IPtr<Vastor::Test::PollRunLoop> runLoop{Steinberg::owned (new Vastor::Test::PollRunLoop)};
	IPtr<PollRunLoopPlugFrame> hostFrame{Steinberg::owned (new PollRunLoopPlugFrame (*runLoop))};
	xcb_window_t window{0};
};

TEST_F (EditorInAWindow, WhatTheFrameGivesUpShowsItsBackgroundNotWhatWasDrawnThere)
{
	using namespace std::chrono_literals;
	auto* editor = new myVST3Editor2 (controller.get (), "view", "again.uidesc");
	IPtr<IPlugView> view = Steinberg::owned (static_cast<IPlugView*> (editor));
	view->setFrame (hostFrame);
	ASSERT_EQ (view->attached (Vastor::Test::HostDisplay::asParent (window),
	                           kPlatformTypeX11EmbedWindowID),
	           kResultTrue);
	runLoop->run (300ms);

	// Points the frame gives up at 0.75 that show something other than the background.
	const VSTGUI::CPoint kept (editor->baseSize.x * 0.75, editor->baseSize.y * 0.75);
	const int64_t background = 0x343434;
	std::vector<std::pair<int, int>> drawn;
	for (int y = 5; y < editor->baseSize.y; y += 10)
		for (int x = static_cast<int> (kept.x) + 5; x < editor->baseSize.x; x += 10)
			if (probe.pixel (window, x, y) != background)
				drawn.emplace_back (x, y);
	ASSERT_FALSE (drawn.empty ()) << "nothing drawn where the frame will shrink";

	editor->applyZoom (0.75);
	runLoop->run (300ms);
	for (const auto& p : drawn)
		EXPECT_EQ (probe.pixel (window, p.first, p.second), background)
		    << "at " << p.first << ", " << p.second;

	EXPECT_EQ (view->removed (), kResultTrue);
	view->setFrame (nullptr);
	view = nullptr;
}

// attached on a real window: a view whose description is missing builds nothing, and the
// host hears of it; the same host then opens a view that has its description.
TEST_F (EditorInAWindow, ReportsAWindowThatCouldNotBeBuilt)
{
	using namespace std::chrono_literals;

	struct Case
	{
		const char* description;
		tresult attached;
	};
	for (const Case& c : {Case{"missing.uidesc", kResultFalse}, Case{"again.uidesc", kResultTrue}})
	{
		auto* editor = new myVST3Editor2 (controller.get (), "view", c.description);
		IPtr<IPlugView> view = Steinberg::owned (static_cast<IPlugView*> (editor));
		view->setFrame (hostFrame);
		EXPECT_EQ (view->attached (Vastor::Test::HostDisplay::asParent (window),
		                           kPlatformTypeX11EmbedWindowID),
		           c.attached)
		    << c.description;
		EXPECT_EQ (editor->getFrame () != nullptr, c.attached == kResultTrue) << c.description;
		runLoop->run (100ms);
		if (c.attached == kResultTrue)
		{
			EXPECT_EQ (view->removed (), kResultTrue);
		}
		view->setFrame (nullptr);
	}
	// Nothing of the refused view stays registered with the host's run loop.
	EXPECT_EQ (runLoop->eventHandlerCount () + runLoop->timerCount (), 0u);
}

TEST_F (EditorContent, RenderOfTheWholeWindow)
{
	// For a person to look at: the window content drawn offscreen.
	EditorTest::Render render (800, 695, VSTGUI::CColor (0, 0, 0, 255));
	editor->getFrame ()->drawRect (render.context (), CRect (0, 0, 800, 695));
	render.finish ();
	EXPECT_FALSE (render.savePng ("editor_window_offscreen").empty ());
	// Where no view lies the dark background shows.
	EXPECT_EQ (render.pixel (395, 300), VSTGUI::CColor (52, 52, 52, 255));
	// The status text is drawn in grey within its line.
	bool greyText = false;
	for (int y = 675; y < 695 && !greyText; ++y)
		for (int x = 10; x < 130 && !greyText; ++x)
		{
			const auto c = render.pixel (x, y);
			greyText = c.red > 70 && c.red < 110 && c.red == c.green && c.green == c.blue;
		}
	EXPECT_TRUE (greyText);
}

} // namespace
} // namespace Vst
} // namespace Steinberg
