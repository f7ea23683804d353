// Shared pieces of the editor tests: VSTGUI set-up for the whole executable, an
// initialised controller with a recording component handler, an editor that builds
// its window content without a window, and offscreen renders with pixel access.
#pragma once

#include "controller/againcontroller.h"
#include "editor/myvst3editor2.h"

#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/coffscreencontext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace Steinberg
{
namespace Vst
{
namespace EditorTest
{

// Records what the controller reports to the host, and in which order. It offers group edits
// (IComponentHandler2) only when offerGroupEdits is set before it is handed to a controller.
class RecordingHandler : public IComponentHandler, public IComponentHandler2
{
public:
	struct Edit
	{
		ParamID id;
		ParamValue value;
	};

	// IComponentHandler
	tresult PLUGIN_API beginEdit (ParamID id) override;
	tresult PLUGIN_API performEdit (ParamID id, ParamValue valueNormalized) override;
	tresult PLUGIN_API endEdit (ParamID id) override;
	tresult PLUGIN_API restartComponent (int32 flags) override;

	// IComponentHandler2
	tresult PLUGIN_API setDirty (TBool) override { return kResultOk; }
	tresult PLUGIN_API requestOpenEditor (FIDString) override { return kResultOk; }
	tresult PLUGIN_API startGroupEdit () override;
	tresult PLUGIN_API finishGroupEdit () override;

	tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override;
	uint32 PLUGIN_API addRef () override { return 1; }
	uint32 PLUGIN_API release () override { return 1; }

	// Edits of one parameter, in order.
	std::vector<ParamValue> editsOf (ParamID id) const;

	// Forgets everything recorded.
	void clear ();

	bool offerGroupEdits{false};
	std::vector<Edit> edits;
	std::vector<ParamID> begun;
	// Every call in order: "begin 3", "perform 3", "end 3", "startGroup", "finishGroup".
	std::vector<std::string> calls;
};

// An initialised AGainController whose edits go to a RecordingHandler.
class ControllerHolder
{
public:
	ControllerHolder ();
	~ControllerHolder ();

	AGainController* operator->() const { return controller; }
	AGainController* get () const { return controller; }

	AGainController* controller{nullptr};
	RecordingHandler handler;
};

// The host window's side of a plug-in view: accepts every size the editor asks for.
class AcceptingPlugFrame : public IPlugFrame
{
public:
	tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override;
	tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override;
	uint32 PLUGIN_API addRef () override { return 1; }
	uint32 PLUGIN_API release () override { return 1; }

	int resizeCount{0};
};

// myVST3Editor2 that builds the template into a frame with no platform window (as the
// base open does before it shows the frame), then decorates it as open does.
class EditorUnderTest : public myVST3Editor2
{
public:
	explicit EditorUnderTest (EditController* controller, const char* xmlFile = "again.uidesc");

	bool buildWithoutWindow ();
	void closeWithoutWindow ();

	using myVST3Editor2::currentGroup;
	using myVST3Editor2::setUpFrame;
	AcceptingPlugFrame plugFrameStub;

protected:
	~EditorUnderTest () override;

public:
	using VST3Editor::close;
	using VST3Editor::enableEditing;
};

// Releases an editor at the end of a scope.
struct EditorRef
{
	explicit EditorRef (EditorUnderTest* e)
	: editor (e)
	{
	}
	~EditorRef ();
	EditorUnderTest* operator->() const { return editor; }
	EditorUnderTest* editor;
};

// A controller with its recording handler and an editor on it, fresh for each test; the
// process-wide group bypass values are zero before and after every test.
class EditorFixture : public ::testing::Test
{
protected:
	void SetUp () override { clearGroupBypass (); }
	void TearDown () override { clearGroupBypass (); }
	static void clearGroupBypass ()
	{
		std::fill (std::begin (groupBypass), std::end (groupBypass), 0.f);
	}

	ControllerHolder controller;
	EditorRef editor{new EditorUnderTest (controller.get ())};
};

// An offscreen render of the given size, first filled with one opaque colour.
class Render
{
public:
	Render (int width, int height, const VSTGUI::CColor& background);

	VSTGUI::CDrawContext* context () const { return offscreen; }

	// Draws a view clipped to its own rectangle, as its container does.
	void draw (VSTGUI::CView* view);

	// Ends the drawing; pixels and PNG only after this.
	void finish ();

	// Colour of the pixel whose top-left corner is (x, y), not premultiplied.
	VSTGUI::CColor pixel (int x, int y) const;

	// Writes the render as <test output dir>/<name>.png; returns the path or "" on failure.
	std::string savePng (const std::string& name) const;

	int width;
	int height;

private:
	VSTGUI::SharedPointer<VSTGUI::COffscreenContext> offscreen;
	bool finished{false};
};

// Mean of the red, green and blue channels.
double brightness (const VSTGUI::CColor& c);

// Channel-wise distance (largest absolute difference of red, green and blue).
int colourDistance (const VSTGUI::CColor& a, const VSTGUI::CColor& b);

} // namespace EditorTest
} // namespace Vst
} // namespace Steinberg
