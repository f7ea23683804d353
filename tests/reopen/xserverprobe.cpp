// XServerProbe (see the header).

#include "tests/reopen/xserverprobe.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <thread>

namespace Vastor
{
namespace Test
{

//------------------------------------------------------------------------
XServerProbe::XServerProbe ()
{
	int screenNumber = 0;
	// A null display name makes xcb use DISPLAY and set screenNumber to its default screen. On a
	// failed connection root stays 0, so valid () is false.
	connection = xcb_connect (nullptr, &screenNumber);
	if (xcb_connection_has_error (connection))
		return;
	auto screens = xcb_setup_roots_iterator (xcb_get_setup (connection));
	// Steps the roots iterator to that screen. If the setup lists fewer screens, rem reaches 0 and
	// root stays 0.
	for (int i = 0; i < screenNumber && screens.rem; ++i)
		xcb_screen_next (&screens);
	if (screens.rem)
		root = screens.data->root;
}

//------------------------------------------------------------------------
XServerProbe::~XServerProbe ()
{
	xcb_disconnect (connection);
}

//------------------------------------------------------------------------
int XServerProbe::childCount (xcb_window_t window)
{
	// Each call is a round trip. A window that no longer exists yields no reply and 0, the same as
	// a window without children.
	auto* reply = xcb_query_tree_reply (connection, xcb_query_tree (connection, window), nullptr);
	if (!reply)
		return 0;
	const int count = xcb_query_tree_children_length (reply);
	std::free (reply);
	return count;
}

//------------------------------------------------------------------------
int XServerProbe::descendantCount (xcb_window_t window)
{
	auto* reply = xcb_query_tree_reply (connection, xcb_query_tree (connection, window), nullptr);
	if (!reply)
		return 0;
	// children points into reply, so the reply is freed only after the recursion. A root with two
	// children, one of which has three, gives 2 + 3 = 5.
	const xcb_window_t* children = xcb_query_tree_children (reply);
	const int length = xcb_query_tree_children_length (reply);
	int count = length;
	for (int i = 0; i < length; ++i)
		count += descendantCount (children[i]);
	std::free (reply);
	return count;
}

//------------------------------------------------------------------------
int XServerProbe::windowCount ()
{
	return valid () ? descendantCount (root) : 0;
}

//------------------------------------------------------------------------
template <typename Count>
int XServerProbe::settled (Count count, int expected)
{
	// The first count is taken at once, then one every 10 ms until it equals expected or
	// kSettleTime (2000 ms) has passed. The caller gets the last value and must compare it itself.
	const auto end = std::chrono::steady_clock::now () + kSettleTime;
	int value = count ();
	while (value != expected && std::chrono::steady_clock::now () < end)
	{
		std::this_thread::sleep_for (std::chrono::milliseconds (10));
		value = count ();
	}
	return value;
}

//------------------------------------------------------------------------
int XServerProbe::windowCountSettledAt (int expected)
{
	return settled ([this] () { return windowCount (); }, expected);
}

//------------------------------------------------------------------------
int XServerProbe::childCountSettledAt (xcb_window_t window, int expected)
{
	// The lambda captures window by reference. It is only called inside settled, while the
	// argument still lives.
	return settled ([&] () { return childCount (window); }, expected);
}

//------------------------------------------------------------------------
bool XServerProbe::waitUntilExists (xcb_window_t window)
{
	const auto end = std::chrono::steady_clock::now () + kSettleTime;
	for (;;)
	{
		// A missing window comes back as an error, not a reply. free (nullptr) does nothing, so
		// the error is freed either way.
		xcb_generic_error_t* error = nullptr;
		auto* reply = xcb_get_window_attributes_reply (
		    connection, xcb_get_window_attributes (connection, window), &error);
		std::free (error);
		if (reply)
		{
			std::free (reply);
			return true;
		}
		// The deadline is checked after the attempt, so the window is queried at least once, then
		// every 5 ms.
		if (std::chrono::steady_clock::now () >= end)
			return false;
		std::this_thread::sleep_for (std::chrono::milliseconds (5));
	}
}

//------------------------------------------------------------------------
int64_t XServerProbe::pixel (xcb_window_t window, int x, int y)
{
	// Asks for a 1 by 1 ZPixmap with all planes. If the server answers with an error, for example
	// for a point outside the window, there is no reply and the result is -1.
	auto* reply = xcb_get_image_reply (connection,
	                                   xcb_get_image (connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window,
	                                                  static_cast<int16_t> (x),
	                                                  static_cast<int16_t> (y), 1, 1, ~0u),
	                                   nullptr);
	if (!reply)
		return -1;
	int64_t colour = -1;
	// Depth 24 in 32 bits per pixel, as the test server runs it.
	if (xcb_get_image_data_length (reply) >= 4)
	{
		uint32_t value = 0;
		// memcpy avoids an unaligned read. The top byte is then dropped, so a pixel word
		// 0xFF336699 gives 0x336699.
		std::memcpy (&value, xcb_get_image_data (reply), sizeof (value));
		colour = value & 0xffffffu;
	}
	std::free (reply);
	return colour;
}

//------------------------------------------------------------------------
xcb_window_t XServerProbe::firstChild (xcb_window_t window)
{
	auto* reply = xcb_query_tree_reply (connection, xcb_query_tree (connection, window), nullptr);
	if (!reply)
		return XCB_NONE;
	xcb_window_t child = XCB_NONE;
	// The server lists children bottom to top in stacking order, so this is the lowest child.
	if (xcb_query_tree_children_length (reply) > 0)
		child = xcb_query_tree_children (reply)[0];
	std::free (reply);
	return child;
}

//------------------------------------------------------------------------
void XServerProbe::click (xcb_window_t window, int x, int y)
{
	xcb_button_press_event_t event{};
	// Detail 1 is the left button. The release carries Button1 in state because the button is down
	// until it is released.
	event.detail = 1;
	event.time = XCB_CURRENT_TIME;
	event.root = root;
	event.event = window;
	event.event_x = event.root_x = static_cast<int16_t> (x);
	// The root coordinates are the same values as the window coordinates, not translated.
	event.event_y = event.root_y = static_cast<int16_t> (y);
	event.same_screen = 1;
	for (const bool press : {true, false})
	{
		event.response_type = press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE;
		event.state = press ? 0 : XCB_BUTTON_MASK_1;
		// The server copies a whole 32-byte event.
		char raw[32]{};
		std::memcpy (raw, &event, sizeof (event));
		// Propagation is off: the event goes only to clients that selected the given mask on this
		// window.
		xcb_send_event (connection, 0, window,
		                press ? XCB_EVENT_MASK_BUTTON_PRESS : XCB_EVENT_MASK_BUTTON_RELEASE, raw);
	}
	// xcb_send_event only queues the requests. The flush sends both.
	xcb_flush (connection);
}

//------------------------------------------------------------------------
void XServerProbe::killClientOf (xcb_window_t window)
{
	xcb_kill_client (connection, window);
	// A round trip: the server has closed that connection on return.
	std::free (xcb_get_input_focus_reply (connection, xcb_get_input_focus (connection), nullptr));
}

} // namespace Test
} // namespace Vastor
