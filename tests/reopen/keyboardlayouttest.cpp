// Typing into the plug-in window's message field after the keyboard layout has changed while
// the window is open (setxkbmap, as a user or a desktop switches it), with real key events
// from xdotool on an X server of the test's own, so that no other test sees the layout. The
// text the field holds afterwards is read back from the controller's state.
//
// xdotool types a character that the layout lacks by binding it to a spare keycode for the
// moment of the key press, which changes the server's key mapping as well.

#include "tests/reopen/pluginhost.h"
#include "tests/reopen/pollrunloop.h"
#include "tests/reopen/xserverprobe.h"
#include "tests/support/hostdisplay.h"
#include "tests/support/xservers.h"

#include "public.sdk/source/vst/utility/memoryibstream.h"

#include "gtest/gtest.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Vastor
{
namespace Test
{
namespace
{

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace std::chrono_literals;

// The message field of the template, in the plug-in's window: the "MessageController"
// group at (150, 636) and its text field at (76, 12) in it, 440 x 26.
constexpr int kFieldX = 150 + 76 + 200;
constexpr int kFieldY = 636 + 12 + 13;

// An Xvfb of the test's own, ended by its process id; DISPLAY names it while this lives.
struct OwnXServer
{
	OwnXServer ()
	{
		if (server.start ())
			display = std::make_unique<DisplayVariable> (server.name ().c_str ());
	}
	bool running () const { return display != nullptr; }

	XvfbServer server;
	std::unique_ptr<DisplayVariable> display; // goes first, then the server
};

// Runs a program on the test's display while the host's run loop serves the plug-in's
// window; its exit status, or -1 when it could not be started or did not end in time.
int runServed (PollRunLoop& runLoop, std::initializer_list<const char*> command)
{
	std::vector<char*> argv;
	for (const char* arg : command)
		argv.push_back (const_cast<char*> (arg));
	argv.push_back (nullptr);
	pid_t child = -1;
	if (posix_spawnp (&child, argv[0], nullptr, nullptr, argv.data (), environ) != 0)
		return -1;
	const auto deadline = std::chrono::steady_clock::now () + 30s;
	int status = 0;
	while (waitpid (child, &status, WNOHANG) == 0)
	{
		if (std::chrono::steady_clock::now () > deadline)
		{
			kill (child, SIGKILL);
			waitpid (child, &status, 0);
			return -1;
		}
		runLoop.run (10ms);
	}
	// Whatever the program made the server send still reaches the window.
	runLoop.run (200ms);
	return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}

// The controller's message text: its state is a byte-order byte and 128 UTF-16 units.
std::u16string messageTextOf (IEditController& controller)
{
	ResizableMemoryIBStream stream;
	if (controller.getState (&stream) != kResultOk)
		return u"<no state>";
	const auto* bytes = static_cast<const unsigned char*> (stream.getData ());
	std::u16string text;
	for (size_t i = 1; i + 1 < stream.getCursor (); i += 2)
	{
		const char16_t unit = static_cast<char16_t> (bytes[i] | (bytes[i + 1] << 8));
		if (unit == 0)
			break;
		text += unit;
	}
	return text;
}

void clearMessageText (IEditController& controller)
{
	ResizableMemoryIBStream stream;
	char empty[1 + 2 * 128] = {};
	stream.write (empty, sizeof (empty), nullptr);
	stream.rewind ();
	ASSERT_EQ (controller.setState (&stream), kResultOk);
	ASSERT_EQ (messageTextOf (controller), u"");
}

struct TypingCase
{
	const char* layout;
	const char* typed;
	std::u16string expected;
	// A key pressed in another window after the layout is set (null: none), such as a group
	// switch.
	const char* keyElsewhere;
};

const TypingCase kTypingCases[] = {
    // Keys whose symbols differ between the layouts (y and z, the umlauts, ß).
    {"de", "Vastor Grüße aus Köln 0.73 qay", u"Vastor Grüße aus Köln 0.73 qay", nullptr},
    // Shifted keys, and a symbol on the third level (AltGr).
    {"de", "(Grüße, ½)", u"(Grüße, ½)", nullptr},
    // Symbols the layout lacks, typed through a spare keycode.
    {"de", "Niño, façade, ą", u"Niño, façade, ą", nullptr},
    // Back to the layout the window opened with, and another one after it.
    {"us", "Vastor qay [0.73]", u"Vastor qay [0.73]", nullptr},
    {"fr", "Vastor azerty 0.73", u"Vastor azerty 0.73", nullptr},
    // Two groups, the second one locked by a key pressed in another window.
    {"us,de", "Vastor qay Köln", u"Vastor qay Köln", "ISO_Next_Group"},
};

//------------------------------------------------------------------------
TEST (KeyboardLayout, TypedTextArrivesAsTypedAfterTheLayoutChangesWhileTheWindowIsOpen)
{
	OwnXServer server;
	ASSERT_TRUE (server.running ()) << "cannot start Xvfb";
	HostDisplay display;
	XServerProbe probe;
	ASSERT_TRUE (display.valid ());

	LoadedPlugin plugin;
	ASSERT_TRUE (plugin.valid ());
	for (const auto& typing : kTypingCases)
	{
		SCOPED_TRACE (::testing::Message ()
		              << "layout " << typing.layout << ", typed \"" << typing.typed << "\"");
		clearMessageText (*plugin.controller);
		auto runLoop = owned (new PollRunLoop);
		IPtr<IPlugView> view = owned (plugin.controller->createView (ViewType::kEditor));
		ASSERT_TRUE (view);
		const xcb_window_t window = display.createWindow (800, 700);
		ASSERT_TRUE (probe.waitUntilExists (window));
		auto frame = owned (new HostPlugFrame (*runLoop, display, window));
		ASSERT_EQ (view->setFrame (frame), kResultTrue);
		ASSERT_EQ (view->attached (HostDisplay::asParent (window), kPlatformTypeX11EmbedWindowID),
		           kResultTrue);
		runLoop->run (300ms);

		EXPECT_EQ (runServed (*runLoop, {"setxkbmap", typing.layout}), 0);
		// The keyboard's focus follows the pointer (no window manager): keys pressed with the
		// pointer outside the window go to another window.
		EXPECT_EQ (runServed (*runLoop, {"xdotool", "mousemove", "--sync", "1200", "1000"}), 0);
		if (typing.keyElsewhere)
		{
			EXPECT_EQ (runServed (*runLoop, {"xdotool", "key", typing.keyElsewhere}), 0);
		}
		// Over the field, a click gives it the editor's focus.
		const std::string x = std::to_string (kFieldX);
		const std::string y = std::to_string (kFieldY);
		EXPECT_EQ (runServed (*runLoop, {"xdotool", "mousemove", "--sync", x.c_str (), y.c_str (),
		                                 "click", "1"}),
		           0);
		// A symbol bound to a spare keycode is bound only for half the delay around its key
		// press: the window must read the new key mapping within that time.
		EXPECT_EQ (runServed (*runLoop, {"xdotool", "type", "--delay", "100", typing.typed}), 0);
		// Return ends the edit: the field gives its text to the controller.
		EXPECT_EQ (runServed (*runLoop, {"xdotool", "key", "Return"}), 0);

		EXPECT_EQ (messageTextOf (*plugin.controller), typing.expected);

		EXPECT_EQ (view->removed (), kResultTrue);
		view->setFrame (nullptr);
		view = nullptr;
		display.destroyWindow (window);
	}
}

} // namespace
} // namespace Test
} // namespace Vastor
