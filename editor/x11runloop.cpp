// Keeps VSTGUI's X11 run loop from the first opening until the module's exit.
//
// VSTGUI connects to the X server when the first window opens and disconnects when the
// last one closes, but never finishes the cairo device that the window made for that
// connection. cairo finds its device by the connection's address, so a later connection
// at the same address would meet the old device and its freed screens. One connection for
// the module's lifetime, whose device is finished before it closes, avoids both that and
// a new device for every opening.

#include "editor/x11runloop.h"

#include "public.sdk/source/main/moduleinit.h"
#include "vstgui/lib/platform/linux/x11platform.h"

#include <cairo-xcb.h>
#include <xcb/xcb.h>

namespace Steinberg
{
namespace Vst
{

namespace
{

bool kept = false;

const xcb_visualtype_t* rootVisual (const xcb_screen_t& screen)
{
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

// cairo's device for the connection (one per connection), with a reference; null when
// there is none to be had.
cairo_device_t* cairoDeviceOf (xcb_connection_t* connection)
{
	if (!connection || xcb_connection_has_error (connection))
		return nullptr;
	auto screens = xcb_setup_roots_iterator (xcb_get_setup (connection));
	const xcb_visualtype_t* visual = screens.rem ? rootVisual (*screens.data) : nullptr;
	if (!visual)
		return nullptr;
	cairo_surface_t* probe = cairo_xcb_surface_create (
	    connection, screens.data->root, const_cast<xcb_visualtype_t*> (visual), 1, 1);
	cairo_device_t* device = cairo_device_reference (cairo_surface_get_device (probe));
	cairo_surface_destroy (probe);
	return device;
}

// Before VSTGUI's own terminator: the run loop leaves the host's run loop while the host
// still runs it, and nothing of the module stays registered there.
ModuleTerminator releaseAtModuleExit (releaseX11RunLoop, DefaultModulePriority - 1);

} // namespace

//------------------------------------------------------------------------
void keepX11RunLoop ()
{
	if (kept)
		return;
	auto runLoop = VSTGUI::X11::RunLoop::get ();
	if (!runLoop)
		return; // no window has connected
	VSTGUI::X11::RunLoop::init (runLoop);
	kept = true;
}

//------------------------------------------------------------------------
void releaseX11RunLoop ()
{
	if (!kept)
		return;
	kept = false;
	auto& runLoop = VSTGUI::X11::RunLoop::instance ();
	// The run loop finishes the device it was given before it disconnects.
	cairo_device_t* device = cairoDeviceOf (runLoop.getXcbConnection ());
	runLoop.setDevice (device);
	cairo_device_destroy (device);
	VSTGUI::X11::RunLoop::exit ();
}

} // namespace Vst
} // namespace Steinberg
