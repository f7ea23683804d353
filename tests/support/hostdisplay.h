// HostDisplay: a host's own connection to the X server, on which it makes the top-level
// windows that plug-in views are attached to.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>

namespace Vastor
{
namespace Test
{

class HostDisplay
{
public:
	// Connects to the display named name, by default the one named by DISPLAY.
	explicit HostDisplay (const char* name = nullptr)
	{
		connection = xcb_connect (name, &screenNumber);
		if (xcb_connection_has_error (connection))
			return;
		auto screens = xcb_setup_roots_iterator (xcb_get_setup (connection));
		for (int i = 0; i < screenNumber && screens.rem; ++i)
			xcb_screen_next (&screens);
		screen = screens.rem ? screens.data : nullptr;
	}
	~HostDisplay () { xcb_disconnect (connection); }

	bool valid () const { return screen != nullptr; }

	// The window as the parent that IPlugView::attached takes for "X11EmbedWindowID".
	static void* asParent (xcb_window_t window)
	{
		return reinterpret_cast<void*> (static_cast<uintptr_t> (window));
	}

	// A new mapped top-level window.
	xcb_window_t createWindow (int width, int height)
	{
		xcb_window_t window = xcb_generate_id (connection);
		xcb_create_window (connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0,
		                   static_cast<uint16_t> (width), static_cast<uint16_t> (height), 0,
		                   XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
		xcb_map_window (connection, window);
		xcb_flush (connection);
		return window;
	}

	void resizeWindow (xcb_window_t window, int width, int height)
	{
		const uint32_t size[] = {static_cast<uint32_t> (width), static_cast<uint32_t> (height)};
		xcb_configure_window (connection, window,
		                      XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
		xcb_flush (connection);
	}

	void destroyWindow (xcb_window_t window)
	{
		xcb_destroy_window (connection, window);
		xcb_flush (connection);
		// The host selects no events; drop the errors of its unchecked requests, if any.
		while (xcb_generic_event_t* event = xcb_poll_for_event (connection))
			std::free (event);
	}

private:
	xcb_connection_t* connection{nullptr};
	int screenNumber{0};
	const xcb_screen_t* screen{nullptr};
};

} // namespace Test
} // namespace Vastor
