// The preset clipboard across real openings of the window under X: what one opening copied is
// served to another program while the next one is open, a request made while no window is
// open is answered when the next one opens, and a copy in the next opening replaces it.
// VSTGUI's X connection, kept between the openings, and the clipboard's own connection are
// served by the same host run loop, and by none while no window is open.

#include "clipboardtesthelpers.h"
#include "editortestsupport.h"

#include "editor/clipboard.h"
#include "editor/x11runloop.h"
#include "entry/ids.h"
#include "tests/support/hostdisplay.h"

#include <gtest/gtest.h>

#include <string>

namespace Vastor
{
namespace Test
{
namespace
{

using namespace Steinberg::Vst;
using Steinberg::Vst::EditorTest::ControllerHolder;

class ReopenedEditorClipboard : public ::testing::Test
{
protected:
	void SetUp () override
	{
		if (!haveDisplay ())
			GTEST_SKIP () << "no X display (DISPLAY is not set)";
		ASSERT_TRUE (probe.ok ()) << "cannot reach the X display";
		ASSERT_TRUE (display.valid ());
		probe.clear ();
		editor = new myVST3Editor2 (controller.get (), "view", "again.uidesc");
		view = editor;
		view->setFrame (hostFrame);
	}

	void TearDown () override
	{
		if (editor)
		{
			view->setFrame (nullptr);
			view->release ();
		}
		// What the module's exit does in a host.
		TextClipboard::shared ().shutdown ();
		releaseX11RunLoop ();
		EXPECT_TRUE (hostFrame->handlers.empty ()) << "nothing is left in the host's run loop";
	}

	// Opens the editor in a new host window, copies the preset and closes the window again.
	std::string copyInAnOpening ()
	{
		xcb_window_t window = display.createWindow (800, 700);
		EXPECT_EQ (view->attached (HostDisplay::asParent (window),
		                           Steinberg::kPlatformTypeX11EmbedWindowID),
		           Steinberg::kResultTrue);
		hostFrame->runFor (20);
		editor->copyPreset ();
		std::string copied = editor->copyBuffer;
		EXPECT_EQ (readWithXclip (), copied) << "while the window is open";
		view->removed ();
		display.destroyWindow (window);
		return copied;
	}

	// Asks for the clipboard with xclip while no window is open and opens a window while
	// xclip waits; window is the new window, left open.
	std::string readWithXclipUntilAWindowOpens (xcb_window_t& window)
	{
		EXPECT_TRUE (hostFrame->handlers.empty ())
		    << "the closed window's run loop still serves the clipboard";
		window = XCB_NONE;
		int turns = 0;
		auto result = runProgram (
		    {"xclip", "-o", "-selection", "clipboard"}, "",
		    [&] ()
		    {
			    // xclip has asked by now.
			    if (window == XCB_NONE && ++turns == 10)
			    {
				    window = display.createWindow (800, 700);
				    EXPECT_EQ (view->attached (HostDisplay::asParent (window),
				                               Steinberg::kPlatformTypeX11EmbedWindowID),
				               Steinberg::kResultTrue);
			    }
			    hostFrame->runFor (20);
		    });
		EXPECT_NE (window, XCB_NONE) << "answered before a window opened";
		return result.output;
	}

	std::string readWithXclip ()
	{
		auto result = runProgram ({"xclip", "-o", "-selection", "clipboard"}, "",
		                          [this] () { hostFrame->runFor (20); });
		EXPECT_TRUE (result.exited);
		EXPECT_EQ (result.exitCode, 0);
		return result.output;
	}

	ClipboardProbe probe;
	HostDisplay display;
	ControllerHolder controller;
	IPtr<RunLoopPlugFrame> hostFrame{owned (new RunLoopPlugFrame)};
	myVST3Editor2* editor{nullptr};
	Steinberg::IPlugView* view{nullptr}; // the editor as the host sees it
};

TEST_F (ReopenedEditorClipboard, ServesTheLastCopyAcrossClosingAndReopening)
{
	const std::string first = copyInAnOpening ();
	ASSERT_FALSE (first.empty ());
	xcb_window_t window = XCB_NONE;
	EXPECT_EQ (readWithXclipUntilAWindowOpens (window), first) << "asked after the window closed";
	view->removed ();
	display.destroyWindow (window);

	controller->setParamNormalized (kWidenId, 0.75);
	const std::string second = copyInAnOpening ();
	EXPECT_NE (second, first);
	EXPECT_EQ (readWithXclipUntilAWindowOpens (window), second)
	    << "asked after the second window closed";
	EXPECT_EQ (readWithXclip (), second) << "while a third window is open";
	view->removed ();
	display.destroyWindow (window);
}

TEST_F (ReopenedEditorClipboard, AWindowWithARunLoopOfItsOwnTakesOverServingTheClipboard)
{
	const std::string copied = copyInAnOpening ();
	ASSERT_FALSE (copied.empty ());

	auto otherFrame = owned (new RunLoopPlugFrame);
	view->setFrame (otherFrame);
	xcb_window_t window = display.createWindow (800, 700);
	ASSERT_EQ (
	    view->attached (HostDisplay::asParent (window), Steinberg::kPlatformTypeX11EmbedWindowID),
	    Steinberg::kResultTrue);
	EXPECT_TRUE (hostFrame->handlers.empty ()) << "the earlier window's run loop still serves";
	auto result = runProgram ({"xclip", "-o", "-selection", "clipboard"}, "",
	                          [&] () { otherFrame->runFor (20); });
	EXPECT_EQ (result.output, copied);
	view->removed ();
	display.destroyWindow (window);
	// Back to the frame the fixture checks when it ends.
	view->setFrame (hostFrame);
	TextClipboard::shared ().shutdown ();
	EXPECT_TRUE (otherFrame->handlers.empty ());
}

} // namespace
} // namespace Test
} // namespace Vastor
