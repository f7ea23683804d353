// VSTGUI's X11 run loop, served by the host run loop of the window opened last.
//
// VSTGUI connects to the X server when its run loop is first taken and keeps the run loop it
// was first given for all later frames, so a later window with a run loop of its own would
// never be served. It is given, once per connection, a run loop of ours instead
// (HostRunLoopBridge), which records every event handler and timer that VSTGUI registers and
// keeps them registered with exactly one host run loop: that of the window opened last of
// those still open, or none while no window is open.
//
// The X connection itself is kept from the first opening until the module's exit, or until
// it fails. VSTGUI disconnects when the last user of its run loop leaves, but never finishes
// the cairo device that a window made for that connection; cairo finds its device by the
// connection's address, so a later connection at the same address would meet the old
// device and its freed screens. The device is therefore taken when the connection is made
// and handed to VSTGUI's run loop, which finishes it before it disconnects. One connection
// for as long as it works avoids a new device for every opening.
//
// A connection that fails (the server is gone, or it dropped this client) leaves every host
// run loop at once; the next opening, once no frame uses the failed connection any more,
// makes a new one. VSTGUI's run loop counts its users (this module's hold and one per frame)
// and disconnects only when the last one leaves.

#include "editor/x11runloop.h"
#include "editor/hostrunloopbridge.h"
#include "editor/x11window.h"

#include "pluginterfaces/base/funknownimpl.h"
#include "pluginterfaces/gui/iplugview.h"
#include "public.sdk/source/main/moduleinit.h"
#include "vstgui/lib/platform/linux/x11platform.h"
#include "vstgui/lib/platform/linux/x11utils.h"
#include "vstgui/lib/platform/platform_x11.h"

#include <cairo-xcb.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

namespace Steinberg
{
namespace Vst
{

namespace
{

struct OpenWindow
{
	const void* window;
	IPtr<Linux::IRunLoop> runLoop;
};

// Module-wide state: the bridge, the open windows in the order of opening, and whether
// VSTGUI's run loop has been taken (and with it the X connection kept).
VSTGUI::SharedPointer<HostRunLoopBridge> bridge;
std::vector<OpenWindow> openWindows;
bool kept = false;

// VSTGUI's connection while it holds one: from the registration of its handler for the
// connection's descriptor (when it connects) to its removal (after it has disconnected).
xcb_connection_t* heldConnection ()
{
	if (!bridge || !bridge->hasEventHandlers ())
		return nullptr;
	return VSTGUI::X11::RunLoop::instance ().getXcbConnection ();
}

bool heldConnectionFailed ()
{
	auto* connection = heldConnection ();
	return connection && xcb_connection_has_error (connection);
}

// The module's hold on a failed connection goes: the connection closes with the last frame
// on it, and nothing of it is served meanwhile.
void giveUpFailedConnection ()
{
	if (!kept || !heldConnectionFailed ())
		return;
	bridge->connectionLost ();
	kept = false;
	VSTGUI::X11::RunLoop::exit ();
}

// Whether the server of the connection has the window, asked with a checked request. The
// server takes its clients' requests in an order of its own, so a window that the host has
// only just made may reach it after the question: a missing window is asked for again
// for a little while.
bool windowExists (xcb_connection_t* connection, xcb_window_t window)
{
	constexpr int kTries = 10;
	constexpr auto kPause = std::chrono::milliseconds (10);
	for (int attempt = 1;; ++attempt)
	{
		xcb_generic_error_t* error = nullptr;
		auto* reply = xcb_get_window_attributes_reply (
		    connection, xcb_get_window_attributes (connection, window), &error);
		const bool exists = reply != nullptr;
		std::free (reply);
		std::free (error);
		if (exists || attempt == kTries || xcb_connection_has_error (connection))
			return exists;
		std::this_thread::sleep_for (kPause);
	}
}

// What VSTGUI's run loop will find when it connects: a connection to the display named by
// DISPLAY, with the screen that the name selects and the window on its server.
bool displayHasWindow (xcb_window_t window)
{
	int screenNumber = 0;
	xcb_connection_t* probe = xcb_connect (nullptr, &screenNumber);
	bool usable = !xcb_connection_has_error (probe);
	if (usable)
	{
		auto screens = xcb_setup_roots_iterator (xcb_get_setup (probe));
		usable = screenNumber >= 0 && screenNumber < screens.rem && windowExists (probe, window);
	}
	xcb_disconnect (probe);
	return usable;
}

void serveLastOpenWindow ()
{
	if (bridge)
		bridge->serve (servingHostRunLoop ());
}

// cairo's device for the connection (one per connection), with a reference; null when
// there is none to be had.
cairo_device_t* cairoDeviceOf (xcb_connection_t* connection)
{
	const xcb_visualtype_t* visual = rootVisualOf (connection);
	if (!visual)
		return nullptr;
	auto screens = xcb_setup_roots_iterator (xcb_get_setup (connection));
	cairo_surface_t* probe = cairo_xcb_surface_create (
	    connection, screens.data->root, const_cast<xcb_visualtype_t*> (visual), 1, 1);
	cairo_device_t* device = cairo_device_reference (cairo_surface_get_device (probe));
	cairo_surface_destroy (probe);
	return device;
}

// VSTGUI asks the server for its atoms once per process and keeps the numbers, which mean
// nothing to a server that has started since: its windows would set their embedding
// property under a wrong atom and never be mapped. Forgotten before each new connection, they
// are asked for again on it.
void forgetVstguiAtoms ()
{
	using VSTGUI::X11::Atom;
	namespace Atoms = VSTGUI::X11::Atoms;
	Atoms::xEmbedInfo = Atom ("_XEMBED_INFO");
	Atoms::xEmbed = Atom ("_XEMBED");
	Atoms::xDndAware = Atom ("XdndAware");
	Atoms::xDndProxy = Atom ("XdndProxy");
	Atoms::xDndEnter = Atom ("XdndEnter");
	Atoms::xDndPosition = Atom ("XdndPosition");
	Atoms::xDndLeave = Atom ("XdndLeave");
	Atoms::xDndStatus = Atom ("XdndStatus");
	Atoms::xDndDrop = Atom ("XdndDrop");
	Atoms::xDndTypeList = Atom ("XdndTypeList");
	Atoms::xDndSelection = Atom ("XdndSelection");
	Atoms::xDndFinished = Atom ("XdndFinished");
	Atoms::xDndActionCopy = Atom ("XdndActionCopy");
	Atoms::xDndActionMove = Atom ("XdndActionMove");
	Atoms::xMimeTypeTextPlain = Atom ("text/plain");
	Atoms::xMimeTypeTextPlainUtf8 = Atom ("text/plain;charset=utf-8");
	Atoms::xMimeTypeUriList = Atom ("text/uri-list");
	Atoms::xMimeTypeApplicationOctetStream = Atom ("application/octet-stream");
	Atoms::xVstguiSelection = Atom ("XVSTGUISelection");
}

// Before VSTGUI's own terminator: the run loop leaves the host's run loop while the host
// still runs it, and nothing of the module stays registered there.
ModuleTerminator releaseAtModuleExit (releaseX11RunLoop, DefaultModulePriority - 1);

} // namespace

//------------------------------------------------------------------------
bool canOpenX11Window (const void* parent)
{
	giveUpFailedConnection ();
	const auto id = reinterpret_cast<uintptr_t> (parent);
	if (id == 0 || id > UINT32_MAX)
		return false;
	const auto window = static_cast<xcb_window_t> (id);
	if (auto* connection = kept ? heldConnection () : nullptr)
	{
		const bool exists = windowExists (connection, window);
		if (!xcb_connection_has_error (connection))
			return exists;
		// The server went away unnoticed until this request.
		giveUpFailedConnection ();
	}
	// A failed connection still used by a frame: no new one can be made before it closes.
	if (heldConnection ())
		return false;
	return displayHasWindow (window);
}

//------------------------------------------------------------------------
void openX11Window (const void* window, FUnknown* plugFrame)
{
	closeX11Window (window);
	FUnknownPtr<Linux::IRunLoop> runLoop (plugFrame);
	openWindows.push_back ({window, runLoop.get ()});
	if (!bridge)
		bridge = VSTGUI::makeOwned<HostRunLoopBridge> (heldConnectionFailed);
	serveLastOpenWindow ();
	if (kept)
		return;
	// A new connection (a failed one has closed by now): served again.
	if (!heldConnection ())
	{
		bridge->renew ();
		forgetVstguiAtoms ();
	}
	// Taken before the frame takes it: VSTGUI keeps the run loop of its first user.
	VSTGUI::X11::RunLoop::init (bridge);
	kept = true;
	// Finished by the run loop before it disconnects; taken while the connection works.
	auto& runLoopOfVstgui = VSTGUI::X11::RunLoop::instance ();
	cairo_device_t* device = cairoDeviceOf (runLoopOfVstgui.getXcbConnection ());
	runLoopOfVstgui.setDevice (device);
	cairo_device_destroy (device);
}

//------------------------------------------------------------------------
void closeX11Window (const void* window)
{
	auto it = std::find_if (openWindows.begin (), openWindows.end (),
	                        [&] (const OpenWindow& w) { return w.window == window; });
	if (it == openWindows.end ())
		return;
	openWindows.erase (it);
	serveLastOpenWindow ();
}

//------------------------------------------------------------------------
Linux::IRunLoop* servingHostRunLoop ()
{
	return openWindows.empty () ? nullptr : openWindows.back ().runLoop.get ();
}

//------------------------------------------------------------------------
xcb_connection_t* x11Connection ()
{
	auto* connection = kept ? heldConnection () : nullptr;
	return connection && !xcb_connection_has_error (connection) ? connection : nullptr;
}

//------------------------------------------------------------------------
void releaseX11RunLoop ()
{
	if (kept)
	{
		kept = false;
		// The run loop finishes the device it was given when the connection was made.
		VSTGUI::X11::RunLoop::exit ();
	}
	// Whatever a window left open still has registered stays off every host run loop.
	openWindows.clear ();
	serveLastOpenWindow ();
}

} // namespace Vst
} // namespace Steinberg
