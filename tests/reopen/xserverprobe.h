// XServerProbe: looks at the X server on a connection of its own: how many windows exist
// and what a window shows; and clicks into a window as the user would.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>

namespace Vastor
{
namespace Test
{

class XServerProbe
{
public:
	// Connects to the display named by DISPLAY.
	XServerProbe ();
	~XServerProbe ();

	bool valid () const { return root != 0; }

	// Every window of the screen, the root's descendants at any depth.
	int windowCount ();
	// The counts above once they have become the expected one, or the last count after a
	// while: another client's requests reach the server in their own time.
	int windowCountSettledAt (int expected);
	int childCountSettledAt (xcb_window_t window, int expected);
	// Waits until the server knows the window another client has made; false after a while.
	bool waitUntilExists (xcb_window_t window);
	// The window's children (not their descendants).
	int childCount (xcb_window_t window);
	// The colour the window shows at (x, y) as 0xRRGGBB, children included; -1 when it
	// cannot be read.
	int64_t pixel (xcb_window_t window, int x, int y);
	// The window's first child, XCB_NONE without one.
	xcb_window_t firstChild (xcb_window_t window);
	// A press and release of the left mouse button at (x, y), sent to the window.
	void click (xcb_window_t window, int x, int y);
	// Has the server close the connection of the client that made the window (xkill -id).
	void killClientOf (xcb_window_t window);

	static constexpr std::chrono::milliseconds kSettleTime{2000};

private:
	int descendantCount (xcb_window_t window);
	template <typename Count>
	int settled (Count count, int expected);

	xcb_connection_t* connection{nullptr};
	xcb_window_t root{0};
};

} // namespace Test
} // namespace Vastor
