// The X window of an editor's frame (see the header).

#include "editor/x11window.h"
#include "editor/x11runloop.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/platform/linux/x11platform.h"
#include "vstgui/lib/platform/platform_x11.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Steinberg
{
namespace Vst
{

namespace
{

// One 8-bit channel placed into the bits of a true-colour visual's mask.
uint32_t channelBits (uint8_t value, uint32_t mask)
{
	if (mask == 0)
		return 0;
	int shift = 0;
	while (((mask >> shift) & 1u) == 0)
		++shift;
	const uint32_t range = mask >> shift;
	const auto scaled =
	    static_cast<uint32_t> (std::lround (value * static_cast<double> (range) / 255.0));
	return (scaled << shift) & mask;
}

uint32_t pixelOf (const VSTGUI::CColor& colour, const xcb_visualtype_t& visual)
{
	return channelBits (colour.red, visual.red_mask) |
	       channelBits (colour.green, visual.green_mask) |
	       channelBits (colour.blue, visual.blue_mask);
}

} // namespace

//------------------------------------------------------------------------
const xcb_visualtype_t* rootVisualOf (xcb_connection_t* connection)
{
	if (!connection || xcb_connection_has_error (connection))
		return nullptr;
	auto screens = xcb_setup_roots_iterator (xcb_get_setup (connection));
	if (!screens.rem)
		return nullptr;
	const xcb_screen_t& screen = *screens.data;
	for (auto depths = xcb_screen_allowed_depths_iterator (&screen); depths.rem;
	     xcb_depth_next (&depths))
	{
		for (auto visuals = xcb_depth_visuals_iterator (depths.data); visuals.rem;
		     xcb_visualtype_next (&visuals))
		{
			if (visuals.data->visual_id == screen.root_visual)
				return visuals.data;
		}
	}
	return nullptr;
}

//------------------------------------------------------------------------
uint32_t x11WindowOf (const VSTGUI::CFrame* frame)
{
	if (!frame)
		return 0;
	auto* x11Frame = dynamic_cast<VSTGUI::X11::IX11Frame*> (frame->getPlatformFrame ());
	return x11Frame ? x11Frame->getX11WindowID () : 0;
}

//------------------------------------------------------------------------
void clearX11WindowOutside (uint32_t window, const VSTGUI::CPoint& size, const VSTGUI::CPoint& kept,
                            const VSTGUI::CColor& colour)
{
	if (!window)
		return;
	auto* connection = x11Connection ();
	const xcb_visualtype_t* visual = rootVisualOf (connection);
	if (!visual)
		return;
	// VSTGUI's windows have no background; clearing fills with the one set here.
	const uint32_t pixel = pixelOf (colour, *visual);
	xcb_change_window_attributes (connection, window, XCB_CW_BACK_PIXEL, &pixel);
	const auto width = static_cast<int> (std::ceil (size.x));
	const auto height = static_cast<int> (std::ceil (size.y));
	const auto keptWidth = std::max (0, static_cast<int> (std::floor (kept.x)));
	const auto keptHeight = std::max (0, static_cast<int> (std::floor (kept.y)));
	if (keptWidth < width)
		xcb_clear_area (connection, 0, window, static_cast<int16_t> (keptWidth), 0,
		                static_cast<uint16_t> (width - keptWidth), static_cast<uint16_t> (height));
	if (keptHeight < height)
		xcb_clear_area (connection, 0, window, 0, static_cast<int16_t> (keptHeight),
		                static_cast<uint16_t> (width), static_cast<uint16_t> (height - keptHeight));
	xcb_flush (connection);
}

//------------------------------------------------------------------------
void destroyX11Window (uint32_t window)
{
	if (!window)
		return;
	auto* connection = x11Connection ();
	if (!connection)
		return;
	// Checked, so that the error for a window the host has already taken with its own never
	// reaches VSTGUI's event handler; waiting for it also means the window is gone on return.
	std::free (xcb_request_check (connection, xcb_destroy_window_checked (connection, window)));
}

} // namespace Vst
} // namespace Steinberg
