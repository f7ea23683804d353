// VSTGUI's X11 run loop, served by the host run loop of the window opened last.
//
// VSTGUI connects to the X server when its run loop is first taken and keeps the run loop it
// was first given for all later frames, so a later window with a run loop of its own would
// never be served. It is given, once, a run loop of ours instead (HostRunLoopBridge), which
// records every event handler and timer that VSTGUI registers and keeps them registered
// with exactly one host run loop: that of the window opened last of those still open, or
// none while no window is open.
//
// The X connection itself is kept from the first opening until the module's exit. VSTGUI
// disconnects when the last user of its run loop leaves, but never finishes the cairo
// device that a window made for that connection; cairo finds its device by the
// connection's address, so a later connection at the same address would meet the old
// device and its freed screens. One connection for the module's lifetime, whose device is
// finished before it closes, avoids both that and a new device for every opening.

#include "editor/x11runloop.h"
#include "editor/x11window.h"

#include "pluginterfaces/base/funknownimpl.h"
#include "pluginterfaces/gui/iplugview.h"
#include "public.sdk/source/main/moduleinit.h"
#include "vstgui/lib/platform/linux/x11platform.h"
#include "vstgui/lib/platform/platform_x11.h"

#include <cairo-xcb.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace Steinberg
{
namespace Vst
{

namespace
{

// Calls VSTGUI's handler on the host's behalf; forgets it once VSTGUI has unregistered it.
class EventHandlerAdapter : public U::Implements<U::Directly<Linux::IEventHandler>>
{
public:
	explicit EventHandlerAdapter (VSTGUI::X11::IEventHandler* vstguiHandler)
	: handler (vstguiHandler)
	{
	}
	void PLUGIN_API onFDIsSet (Linux::FileDescriptor) override
	{
		if (handler)
			handler->onEvent ();
	}
	VSTGUI::X11::IEventHandler* handler;
};

class TimerHandlerAdapter : public U::Implements<U::Directly<Linux::ITimerHandler>>
{
public:
	TimerHandlerAdapter (VSTGUI::X11::ITimerHandler* vstguiHandler, std::function<void ()> first)
	: handler (vstguiHandler)
	, before (std::move (first))
	{
	}
	void PLUGIN_API onTimer () override
	{
		if (!handler)
			return;
		before ();
		if (handler)
			handler->onTimer ();
	}
	VSTGUI::X11::ITimerHandler* handler;

private:
	std::function<void ()> before;
};

//------------------------------------------------------------------------
class HostRunLoopBridge : public VSTGUI::X11::IRunLoop, public VSTGUI::NonAtomicReferenceCounted
{
public:
	bool registerEventHandler (int fd, VSTGUI::X11::IEventHandler* handler) override
	{
		auto adapter = owned (new EventHandlerAdapter (handler));
		if (host && host->registerEventHandler (adapter, fd) != kResultTrue)
			return false;
		events.push_back ({fd, adapter});
		return true;
	}

	bool unregisterEventHandler (VSTGUI::X11::IEventHandler* handler) override
	{
		auto it = std::find_if (events.begin (), events.end (),
		                        [&] (const Event& e) { return e.adapter->handler == handler; });
		if (it == events.end ())
			return false;
		if (host)
			host->unregisterEventHandler (it->adapter);
		it->adapter->handler = nullptr;
		events.erase (it);
		return true;
	}

	bool registerTimer (uint64_t interval, VSTGUI::X11::ITimerHandler* handler) override
	{
		auto adapter =
		    owned (new TimerHandlerAdapter (handler, [this] () { handQueuedEvents (); }));
		if (host && host->registerTimer (adapter, interval) != kResultTrue)
			return false;
		timers.push_back ({interval, adapter});
		return true;
	}

	bool unregisterTimer (VSTGUI::X11::ITimerHandler* handler) override
	{
		auto it = std::find_if (timers.begin (), timers.end (),
		                        [&] (const Timer& t) { return t.adapter->handler == handler; });
		if (it == timers.end ())
			return false;
		if (host)
			host->unregisterTimer (it->adapter);
		it->adapter->handler = nullptr;
		timers.erase (it);
		return true;
	}

	// Moves every registration from the run loop served so far to newHost (null: none).
	void serve (Linux::IRunLoop* newHost)
	{
		if (newHost == host.get ())
			return;
		if (host)
		{
			for (auto& e : events)
				host->unregisterEventHandler (e.adapter);
			for (auto& t : timers)
				host->unregisterTimer (t.adapter);
		}
		host = newHost;
		if (host)
		{
			for (auto& e : events)
				host->registerEventHandler (e.adapter, e.fd);
			for (auto& t : timers)
				host->registerTimer (t.adapter, t.interval);
		}
	}

private:
	// Events that xcb has read from the connection while it waited for a reply leave the
	// descriptor quiet, so the host would not call the handler for them: each timer call
	// hands them on first (the handler returns at once when nothing waits).
	void handQueuedEvents ()
	{
		const auto waiting = events; // a handler may unregister itself
		for (const auto& e : waiting)
			e.adapter->onFDIsSet (e.fd);
	}

	struct Event
	{
		int fd;
		IPtr<EventHandlerAdapter> adapter;
	};
	struct Timer
	{
		uint64_t interval;
		IPtr<TimerHandlerAdapter> adapter;
	};

	IPtr<Linux::IRunLoop> host;
	std::vector<Event> events;
	std::vector<Timer> timers;
};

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

// Before VSTGUI's own terminator: the run loop leaves the host's run loop while the host
// still runs it, and nothing of the module stays registered there.
ModuleTerminator releaseAtModuleExit (releaseX11RunLoop, DefaultModulePriority - 1);

} // namespace

//------------------------------------------------------------------------
void openX11Window (const void* window, FUnknown* plugFrame)
{
	closeX11Window (window);
	FUnknownPtr<Linux::IRunLoop> runLoop (plugFrame);
	openWindows.push_back ({window, runLoop.get ()});
	if (!bridge)
		bridge = VSTGUI::makeOwned<HostRunLoopBridge> ();
	serveLastOpenWindow ();
	if (kept)
		return;
	// Taken before the frame takes it: VSTGUI keeps the run loop of its first user.
	VSTGUI::X11::RunLoop::init (bridge);
	kept = true;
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
void releaseX11RunLoop ()
{
	if (kept)
	{
		kept = false;
		auto& runLoop = VSTGUI::X11::RunLoop::instance ();
		// The run loop finishes the device it was given before it disconnects.
		cairo_device_t* device = cairoDeviceOf (runLoop.getXcbConnection ());
		runLoop.setDevice (device);
		cairo_device_destroy (device);
		VSTGUI::X11::RunLoop::exit ();
	}
	// Whatever a window left open still has registered stays off every host run loop.
	openWindows.clear ();
	serveLastOpenWindow ();
}

} // namespace Vst
} // namespace Steinberg
