// HostRunLoopBridge (see the header).

#include "editor/hostrunloopbridge.h"

#include <algorithm>
#include <utility>

namespace Steinberg
{
namespace Vst
{

//------------------------------------------------------------------------
EventHandlerAdapter::EventHandlerAdapter (HostRunLoopBridge* owner,
                                          VSTGUI::X11::IEventHandler* vstguiHandler)
: handler (vstguiHandler)
, bridge (owner)
{
}

//------------------------------------------------------------------------
void PLUGIN_API EventHandlerAdapter::onFDIsSet (Linux::FileDescriptor)
{
	// VSTGUI's handler may unregister this adapter, and a host that holds its reference only
	// while the adapter is registered then lets it go in the middle of this call.
	const IPtr<EventHandlerAdapter> keepAlive (this);
	if (!handler)
		return;
	handler->onEvent ();
	if (bridge)
		bridge->checkConnection ();
}

//------------------------------------------------------------------------
TimerHandlerAdapter::TimerHandlerAdapter (HostRunLoopBridge* owner,
                                          VSTGUI::X11::ITimerHandler* vstguiHandler)
: handler (vstguiHandler)
, bridge (owner)
{
}

//------------------------------------------------------------------------
void PLUGIN_API TimerHandlerAdapter::onTimer ()
{
	// An event handed on first, or the timer's own handler, may stop this timer.
	const IPtr<TimerHandlerAdapter> keepAlive (this);
	if (!bridge)
		return;
	bridge->handQueuedEvents ();
	if (handler)
		handler->onTimer ();
	if (bridge)
		bridge->checkConnection ();
}

//------------------------------------------------------------------------
HostRunLoopBridge::HostRunLoopBridge (std::function<bool ()> connectionFailed)
: failed (std::move (connectionFailed))
{
}

//------------------------------------------------------------------------
bool HostRunLoopBridge::registerEventHandler (int fd, VSTGUI::X11::IEventHandler* handler)
{
	auto adapter = owned (new EventHandlerAdapter (this, handler));
	// Recorded whatever the host answers: it stands for VSTGUI's connection (hasEventHandlers).
	events.push_back ({fd, adapter});
	return !registering () || host->registerEventHandler (adapter, fd) == kResultTrue;
}

//------------------------------------------------------------------------
bool HostRunLoopBridge::unregisterEventHandler (VSTGUI::X11::IEventHandler* handler)
{
	auto it = std::find_if (events.begin (), events.end (),
	                        [&] (const Event& e) { return e.adapter->handler == handler; });
	if (it == events.end ())
		return false;
	const auto adapter = it->adapter;
	events.erase (it);
	adapter->handler = nullptr;
	adapter->bridge = nullptr;
	if (registering ())
		host->unregisterEventHandler (adapter);
	return true;
}

//------------------------------------------------------------------------
bool HostRunLoopBridge::registerTimer (uint64_t interval, VSTGUI::X11::ITimerHandler* handler)
{
	auto adapter = owned (new TimerHandlerAdapter (this, handler));
	if (registering () && host->registerTimer (adapter, interval) != kResultTrue)
		return false;
	timers.push_back ({interval, adapter});
	return true;
}

//------------------------------------------------------------------------
bool HostRunLoopBridge::unregisterTimer (VSTGUI::X11::ITimerHandler* handler)
{
	auto it = std::find_if (timers.begin (), timers.end (),
	                        [&] (const Timer& t) { return t.adapter->handler == handler; });
	if (it == timers.end ())
		return false;
	const auto adapter = it->adapter;
	timers.erase (it);
	adapter->handler = nullptr;
	adapter->bridge = nullptr;
	if (registering ())
		host->unregisterTimer (adapter);
	return true;
}

//------------------------------------------------------------------------
void HostRunLoopBridge::serve (Linux::IRunLoop* newHost)
{
	if (newHost == host.get ())
		return;
	withdraw ();
	host = newHost;
	enter ();
}

//------------------------------------------------------------------------
void HostRunLoopBridge::connectionLost ()
{
	if (isLost)
		return;
	withdraw ();
	isLost = true;
}

//------------------------------------------------------------------------
void HostRunLoopBridge::renew ()
{
	if (!isLost)
		return;
	isLost = false;
	enter ();
}

//------------------------------------------------------------------------
// Events that xcb has read from the connection while it waited for a reply leave the
// descriptor quiet, so the host would not call the handler for them: each timer call hands
// them on first (the handler returns at once when nothing waits).
void HostRunLoopBridge::handQueuedEvents ()
{
	const auto waiting = events; // a handler may unregister itself or others
	for (const auto& e : waiting)
		e.adapter->onFDIsSet (e.fd);
}

//------------------------------------------------------------------------
// A failed connection's descriptor reads as ready for ever: nothing of it may stay in the
// host's run loop.
void HostRunLoopBridge::checkConnection ()
{
	if (!isLost && !events.empty () && failed && failed ())
		connectionLost ();
}

//------------------------------------------------------------------------
void HostRunLoopBridge::withdraw ()
{
	if (!registering ())
		return;
	for (auto& e : events)
		host->unregisterEventHandler (e.adapter);
	for (auto& t : timers)
		host->unregisterTimer (t.adapter);
}

//------------------------------------------------------------------------
void HostRunLoopBridge::enter ()
{
	if (!registering ())
		return;
	for (auto& e : events)
		host->registerEventHandler (e.adapter, e.fd);
	for (auto& t : timers)
		host->registerTimer (t.adapter, t.interval);
}

} // namespace Vst
} // namespace Steinberg
