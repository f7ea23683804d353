// The preset clipboard's own X connection dropped by the server while its text is owned and
// served, as `xkill -id` on its window does: the host's run loop stops calling it, and a later
// copy connects again and is served by the X server.

#include "clipboardtesthelpers.h"

#include "editor/clipboard.h"
#include "tests/support/editorhostrunloop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace Vastor
{
namespace Test
{
namespace
{

using namespace std::chrono_literals;
using Steinberg::Vst::TextClipboard;

// Calls of the clipboard's handler allowed in the second after its connection was dropped:
// the one that finds the connection closed, and spare ones.
constexpr std::size_t kCallsAfterTheDrop = 3;

std::string readWithXclip (EditorHostRunLoop& loop)
{
	return runProgram ({"xclip", "-o", "-selection", "clipboard"}, "", [&] () { loop.run (20ms); })
	    .output;
}

TEST (ClipboardConnectionLost, ItsClientKilledStopsTheCallsAndALaterCopyConnectsAgain)
{
	if (!haveDisplay ())
		GTEST_SKIP () << "no X display (DISPLAY is not set)";
	ClipboardProbe probe;
	ASSERT_TRUE (probe.ok ());
	auto loop = owned (new EditorHostRunLoop);
	TextClipboard clipboard (true);

	clipboard.setText ("first", loop);
	ASSERT_EQ (loop->eventHandlerCount (), 1u);
	ASSERT_EQ (readWithXclip (*loop), "first") << "not served before the kill";
	const xcb_window_t owner = probe.owner ();
	ASSERT_NE (owner, XCB_NONE);

	xcb_kill_client (probe.connection, owner);
	probe.owner (); // a round trip: the server has dropped the clipboard's client
	loop->eventCalls = 0;
	loop->run (1000ms);
	EXPECT_LE (loop->eventCalls, kCallsAfterTheDrop) << "calls in the second after the kill";
	EXPECT_EQ (loop->eventHandlerCount (), 0u);
	EXPECT_FALSE (clipboard.ownsClipboard ());

	clipboard.setText ("second", loop);
	EXPECT_TRUE (clipboard.ownsClipboard ());
	EXPECT_EQ (loop->eventHandlerCount (), 1u);
	EXPECT_EQ (readWithXclip (*loop), "second") << "a later copy is not served by the X server";
	clipboard.shutdown ();
	EXPECT_EQ (loop->eventHandlerCount (), 0u);
}

} // namespace
} // namespace Test
} // namespace Vastor
