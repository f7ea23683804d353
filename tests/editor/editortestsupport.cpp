// Shared pieces of the editor tests (see the header).

#include "editortestsupport.h"

#include "vstgui/lib/cbitmap.h"
#include "vstgui/lib/cframe.h"
#include "vstgui/lib/cview.h"
#include "vstgui/lib/platform/linux/linuxfactory.h"
#include "vstgui/lib/platform/platformfactory.h"
#include "vstgui/lib/vstguiinit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Steinberg
{
namespace Vst
{
namespace EditorTest
{

namespace
{

// VSTGUI once for the whole test program, with the resource folder of the sources, so
// that "again.uidesc" is read from there.
class VstguiEnvironment : public ::testing::Environment
{
public:
	// Passing nullptr to init gives VSTGUI no platform instance. Only the Linux factory gets the
	// resource folder; on other platforms asLinuxFactory returns null and the path is left alone.
	// The trailing slash is needed because file names are appended to the path directly.
	void SetUp () override
	{
		VSTGUI::init (nullptr);
		if (auto* linuxFactory = VSTGUI::getPlatformFactory ().asLinuxFactory ())
			linuxFactory->setResourcePath (std::string (VASTOR_RESOURCE_DIR) + "/");
	}
	// Runs once after every test has finished, pairing the single init above.
	void TearDown () override { VSTGUI::exit (); }
};

// The variable exists only so the registration runs during static initialisation, before any test
// starts. Google Test takes ownership of the environment object.
const auto* const gVstguiEnvironment = ::testing::AddGlobalTestEnvironment (new VstguiEnvironment);

} // namespace

//------------------------------------------------------------------------
tresult PLUGIN_API RecordingHandler::beginEdit (ParamID id)
{
	// begun keeps only the ids, while calls keeps the order of every callback so tests can compare
	// whole sequences.
	begun.push_back (id);
	calls.push_back ("begin " + std::to_string (id));
	return kResultOk;
}

tresult PLUGIN_API RecordingHandler::performEdit (ParamID id, ParamValue valueNormalized)
{
	edits.push_back ({id, valueNormalized});
	calls.push_back ("perform " + std::to_string (id));
	return kResultOk;
}

tresult PLUGIN_API RecordingHandler::endEdit (ParamID id)
{
	calls.push_back ("end " + std::to_string (id));
	return kResultOk;
}

// Accepted but not recorded, so restarts never show up in calls.
tresult PLUGIN_API RecordingHandler::restartComponent (int32)
{
	return kResultOk;
}

tresult PLUGIN_API RecordingHandler::startGroupEdit ()
{
	calls.push_back ("startGroup");
	return kResultOk;
}

tresult PLUGIN_API RecordingHandler::finishGroupEdit ()
{
	calls.push_back ("finishGroup");
	return kResultOk;
}

// IComponentHandler and FUnknown are always answered. IComponentHandler2 is answered only while
// offerGroupEdits is true. On refusal *obj is set to null, as callers of queryInterface expect.
tresult PLUGIN_API RecordingHandler::queryInterface (const TUID queried, void** obj)
{
	if (FUnknownPrivate::iidEqual (queried, IComponentHandler::iid) ||
	    FUnknownPrivate::iidEqual (queried, FUnknown::iid))
	{
		*obj = static_cast<IComponentHandler*> (this);
		return kResultOk;
	}
	if (offerGroupEdits && FUnknownPrivate::iidEqual (queried, IComponentHandler2::iid))
	{
		*obj = static_cast<IComponentHandler2*> (this);
		return kResultOk;
	}
	*obj = nullptr;
	return kNoInterface;
}

// offerGroupEdits is left as it was; only the records are emptied.
void RecordingHandler::clear ()
{
	edits.clear ();
	begun.clear ();
	calls.clear ();
}

// Walks edits in recorded order and keeps the values for id. The result is empty if id was never
// performed.
std::vector<ParamValue> RecordingHandler::editsOf (ParamID id) const
{
	std::vector<ParamValue> values;
	for (const auto& edit : edits)
		if (edit.id == id)
			values.push_back (edit.value);
	return values;
}

//------------------------------------------------------------------------
ControllerHolder::ControllerHolder ()
: controller (new AGainController)
{
	// The controller is initialised with no host context, and the handler is attached only
	// afterwards.
	controller->initialize (nullptr);
	controller->setComponentHandler (&handler);
}

// Undoes the constructor in reverse order: the handler is detached, then terminate runs, then the
// controller created in the initializer is released.
ControllerHolder::~ControllerHolder ()
{
	controller->setComponentHandler (nullptr);
	controller->terminate ();
	controller->release ();
}

//------------------------------------------------------------------------
tresult PLUGIN_API AcceptingPlugFrame::resizeView (IPlugView*, ViewRect*)
{
	// Every resize request is counted and accepted without changing anything.
	++resizeCount;
	return kResultTrue;
}

tresult PLUGIN_API AcceptingPlugFrame::queryInterface (const TUID queried, void** obj)
{
	if (FUnknownPrivate::iidEqual (queried, IPlugFrame::iid) ||
	    FUnknownPrivate::iidEqual (queried, FUnknown::iid))
	{
		*obj = this;
		return kResultOk;
	}
	*obj = nullptr;
	return kNoInterface;
}

//------------------------------------------------------------------------
EditorUnderTest::EditorUnderTest (EditController* editController, const char* descriptionFile)
: myVST3Editor2 (editController, "view", descriptionFile)
{
	// The stub is in place before any build, so size requests from the editor go to it.
	setFrame (&plugFrameStub);
}

EditorUnderTest::~EditorUnderTest ()
{
	// The stub dies with this object, before the base lets go of it.
	setFrame (nullptr);
}

// Mirrors the open sequence without a platform window. Zoom is reset to 1, a zero-size transparent
// frame is created with this editor as its owner, and the template is built through enableEditing.
// If that build fails, the frame is forgotten and set to null so that EditorRef later skips
// closing it.
bool EditorUnderTest::buildWithoutWindow ()
{
	setZoomFactor (1.0);
	statusLabel = nullptr;
	frame = new VSTGUI::CFrame (VSTGUI::CRect (0, 0, 0, 0), this);
	frame->setTransparency (true);
	if (!enableEditing (false))
	{
		frame->forget ();
		frame = nullptr;
		return false;
	}
	setUpFrame ();
	return true;
}

void EditorUnderTest::closeWithoutWindow ()
{
	close ();
}

// Only a built editor has a frame to close. forget then drops this holder's reference.
EditorRef::~EditorRef ()
{
	if (editor->getFrame ())
		editor->closeWithoutWindow ();
	editor->forget ();
}

//------------------------------------------------------------------------
Render::Render (int w, int h, const VSTGUI::CColor& background)
: width (w)
, height (h)
, offscreen (VSTGUI::COffscreenContext::create (VSTGUI::CPoint (w, h)))
{
	// If the offscreen context could not be created, every member becomes a no-op: pixel returns
	// transparent black and savePng returns an empty string.
	if (!offscreen)
		return;
	offscreen->beginDraw ();
	offscreen->setFillColor (background);
	// Aliasing keeps the background fill's edges exact, so border pixels hold the given colour.
	offscreen->setDrawMode (VSTGUI::kAliasing);
	offscreen->drawRect (VSTGUI::CRect (0, 0, w, h), VSTGUI::kDrawFilled);
}

void Render::draw (VSTGUI::CView* view)
{
	if (!offscreen)
		return;
	// The previous clip is restored afterwards so this view's rectangle does not restrict later
	// draws.
	VSTGUI::CRect oldClip;
	offscreen->getClipRect (oldClip);
	offscreen->setClipRect (view->getViewSize ());
	view->draw (offscreen);
	offscreen->setClipRect (oldClip);
}

// Safe to call twice; endDraw runs at most once.
void Render::finish ()
{
	if (offscreen && !finished)
		offscreen->endDraw ();
	finished = true;
}

// Returns (0, 0, 0, 0) before finish, when the pixel access cannot be made, or when (x, y) is
// outside the bitmap (setPosition fails).
VSTGUI::CColor Render::pixel (int x, int y) const
{
	VSTGUI::CColor c (0, 0, 0, 0);
	if (!offscreen || !finished)
		return c;
	if (auto access =
	        VSTGUI::owned (VSTGUI::CBitmapPixelAccess::create (offscreen->getBitmap (), false)))
	{
		if (access->setPosition (static_cast<uint32_t> (x), static_cast<uint32_t> (y)))
			access->getColor (c);
	}
	return c;
}

std::string Render::savePng (const std::string& name) const
{
	if (!offscreen || !finished)
		return {};
	auto png = VSTGUI::getPlatformFactory ().createBitmapMemoryPNGRepresentation (
	    offscreen->getBitmap ()->getPlatformBitmap ());
	if (png.empty ())
		return {};
	const std::string path = std::string (VASTOR_TEST_OUTPUT_DIR) + "/" + name + ".png";
	FILE* file = std::fopen (path.c_str (), "wb");
	if (!file)
		return {};
	// A short write counts as failure, so the caller gets an empty string even though a partial
	// file may exist.
	const bool written = std::fwrite (png.data (), 1, png.size (), file) == png.size ();
	std::fclose (file);
	return written ? path : std::string ();
}

//------------------------------------------------------------------------
double brightness (const VSTGUI::CColor& c)
{
	// Channels are 0 to 255, so pure red (255, 0, 0) gives 85.
	return (c.red + c.green + c.blue) / 3.0;
}

int colourDistance (const VSTGUI::CColor& a, const VSTGUI::CColor& b)
{
	// The channels are promoted to int before subtracting, so the differences can be negative and
	// abs works. For example, (10, 200, 30) against (20, 190, 80) gives max(10, 10, 50) = 50.
	return std::max (
	    {std::abs (a.red - b.red), std::abs (a.green - b.green), std::abs (a.blue - b.blue)});
}

} // namespace EditorTest
} // namespace Vst
} // namespace Steinberg
