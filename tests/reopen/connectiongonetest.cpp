// The plug-in's X connection gone while its window is open and the preset clipboard serves a
// copy (the X server killed or terminated, or only the window's client killed), through the
// built bundle with a host run loop shaped like the SDK editorhost's: the host's loop is called
// a few times at most in the second after, the view is removed and released cleanly, and the
// next window, on a new server on the same display number or on the same server, is drawn.

#include "tests/reopen/pluginhost.h"
#include "tests/reopen/xserverprobe.h"
#include "tests/support/editorhostrunloop.h"
#include "tests/support/hostdisplay.h"
#include "tests/support/xservers.h"

#include "gtest/gtest.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace Vastor
{
namespace Test
{
namespace
{

using namespace Steinberg;
using namespace std::chrono_literals;

// Host calls allowed in the second after the connection went away: those that find the
// connections failed, and spare ones.
constexpr std::size_t kCallsAfterTheConnectionWentAway = 5;

// One plug-in window on the display named by DISPLAY, served by its own editorhost-shaped loop.
struct OpenedWindow
{
	explicit OpenedWindow (Vst::IEditController& controller)
	{
		window = display.createWindow (800, 700);
		probe.waitUntilExists (window);
		view = owned (controller.createView ("editor"));
		frame = owned (new HostPlugFrame (*loop, display, window));
		if (view)
			view->setFrame (frame);
	}

	bool attach ()
	{
		return view && view->attached (HostDisplay::asParent (window),
		                               kPlatformTypeX11EmbedWindowID) == kResultTrue;
	}

	bool drawn () { return servedUntilDrawn (*loop, probe, window); }

	void close ()
	{
		EXPECT_EQ (view->removed (), kResultTrue);
		view->setFrame (nullptr);
		view = nullptr;
	}

	HostDisplay display;
	XServerProbe probe;
	xcb_window_t window{0};
	IPtr<EditorHostRunLoop> loop{owned (new EditorHostRunLoop)};
	IPtr<IPlugView> view;
	IPtr<HostPlugFrame> frame;
};

// How the plug-in's X connection goes away: the server ends (and a new one starts on the same
// display number), or the server drops only the plug-in window's client, as `xkill -id` does.
enum class Ending
{
	ServerKilled,
	ServerTerminated,
	PluginClientKilled,
};

class ConnectionGoneWhileAWindowIsOpen : public ::testing::TestWithParam<Ending>
{
};

TEST_P (ConnectionGoneWhileAWindowIsOpen, TheHostLoopCalmsAndTheNextWindowIsDrawn)
{
	const Ending ending = GetParam ();
	XvfbServer server;
	ASSERT_TRUE (server.start ()) << "cannot start Xvfb";
	DisplayVariable onServer (server.name ().c_str ());
	LoadedPlugin plugin;
	ASSERT_TRUE (plugin.valid ());
	{
		OpenedWindow opened (*plugin.controller);
		ASSERT_TRUE (opened.attach ());
		ASSERT_TRUE (opened.drawn ());
		const std::size_t handlersBeforeCopy = opened.loop->eventHandlerCount ();
		const xcb_window_t pluginWindow = opened.probe.firstChild (opened.window);
		opened.probe.click (pluginWindow, kCopyButtonX, kCopyButtonY);
		opened.loop->run (100ms);
		const std::size_t handlersWithCopy = opened.loop->eventHandlerCount ();
		ASSERT_GT (handlersWithCopy, handlersBeforeCopy) << "the clipboard does not serve a copy";

		switch (ending)
		{
			case Ending::ServerKilled:
				server.stop (SIGKILL);
				break;
			case Ending::ServerTerminated:
				server.stop (SIGTERM);
				break;
			case Ending::PluginClientKilled:
				opened.probe.killClientOf (pluginWindow);
				break;
		}
		opened.loop->eventCalls = 0;
		opened.loop->timerCalls = 0;
		opened.loop->run (1000ms);
		std::printf ("host calls in the second after the connection went away: %zu descriptor, "
		             "%zu timer\n",
		             opened.loop->eventCalls, opened.loop->timerCalls);
		EXPECT_LE (opened.loop->eventCalls + opened.loop->timerCalls,
		           kCallsAfterTheConnectionWentAway)
		    << opened.loop->eventCalls << " descriptor and " << opened.loop->timerCalls
		    << " timer calls in the second after the connection went away";
		// Only the clipboard's own connection outlives the plug-in window's client.
		const std::size_t handlersLeft =
		    ending == Ending::PluginClientKilled ? handlersWithCopy - handlersBeforeCopy : 0;
		EXPECT_EQ (opened.loop->eventHandlerCount (), handlersLeft);
		EXPECT_EQ (opened.loop->timerCount (), 0u);
		opened.close ();
		EXPECT_EQ (opened.loop->eventHandlerCount () + opened.loop->timerCount (), 0u);
	}

	if (ending != Ending::PluginClientKilled)
	{
		const int number = server.number ();
		ASSERT_TRUE (server.start (number)) << "cannot start Xvfb again on " << number;
	}
	OpenedWindow reopened (*plugin.controller);
	ASSERT_TRUE (reopened.attach ());
	EXPECT_TRUE (reopened.drawn ()) << "the next window stays undrawn";
	reopened.close ();
	EXPECT_EQ (reopened.loop->eventHandlerCount () + reopened.loop->timerCount (), 0u);
}

std::string endingName (const ::testing::TestParamInfo<Ending>& ending)
{
	switch (ending.param)
	{
		case Ending::ServerKilled:
			return "ServerKilled";
		case Ending::ServerTerminated:
			return "ServerTerminated";
		case Ending::PluginClientKilled:
			return "PluginClientKilled";
	}
	return "";
}

INSTANTIATE_TEST_SUITE_P (Endings, ConnectionGoneWhileAWindowIsOpen,
                          ::testing::Values (Ending::ServerKilled, Ending::ServerTerminated,
                                             Ending::PluginClientKilled),
                          endingName);

} // namespace
} // namespace Test
} // namespace Vastor
