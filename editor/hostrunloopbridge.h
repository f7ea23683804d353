// HostRunLoopBridge: VSTGUI's X11 run loop interface carried over to one host run loop at a
// time. It records every event handler and timer that VSTGUI registers, keeps them registered
// with the host run loop it serves, and takes them all off that loop once the X connection they
// serve has failed.
#pragma once

#include "pluginterfaces/base/funknownimpl.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"
#include "vstgui/lib/platform/platform_x11.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Steinberg
{
namespace Vst
{

class HostRunLoopBridge;

// Calls VSTGUI's handler on the host's behalf; forgets it once VSTGUI has unregistered it.
class EventHandlerAdapter : public U::Implements<U::Directly<Linux::IEventHandler>>
{
public:
	EventHandlerAdapter (HostRunLoopBridge* owner, VSTGUI::X11::IEventHandler* vstguiHandler);
	void PLUGIN_API onFDIsSet (Linux::FileDescriptor) override;

	VSTGUI::X11::IEventHandler* handler;
	HostRunLoopBridge* bridge;
};

class TimerHandlerAdapter : public U::Implements<U::Directly<Linux::ITimerHandler>>
{
public:
	TimerHandlerAdapter (HostRunLoopBridge* owner, VSTGUI::X11::ITimerHandler* vstguiHandler);
	void PLUGIN_API onTimer () override;

	VSTGUI::X11::ITimerHandler* handler;
	HostRunLoopBridge* bridge;
};

//------------------------------------------------------------------------
class HostRunLoopBridge : public VSTGUI::X11::IRunLoop, public VSTGUI::NonAtomicReferenceCounted
{
public:
	// connectionFailed tells whether the X connection whose descriptor VSTGUI has registered
	// has failed; it is asked after every call of a host run loop while one is registered.
	explicit HostRunLoopBridge (std::function<bool ()> connectionFailed);

	bool registerEventHandler (int fd, VSTGUI::X11::IEventHandler* handler) override;
	bool unregisterEventHandler (VSTGUI::X11::IEventHandler* handler) override;
	bool registerTimer (uint64_t interval, VSTGUI::X11::ITimerHandler* handler) override;
	bool unregisterTimer (VSTGUI::X11::ITimerHandler* handler) override;

	// Moves every registration from the run loop served so far to newHost (null: none).
	void serve (Linux::IRunLoop* newHost);

	// The connection has failed: every registration leaves the host run loop now, and none
	// goes to a host run loop again until renew (VSTGUI's later registrations are recorded).
	void connectionLost ();
	// A new connection: the registrations are served by the host run loop again.
	void renew ();
	bool lost () const { return isLost; }

	// True while VSTGUI has an event handler registered (even one the host refused), that is
	// while it holds a connection.
	bool hasEventHandlers () const { return !events.empty (); }

	// The adapters' part of a host call: the events that xcb has already read, and the
	// look at the connection afterwards.
	void handQueuedEvents ();
	void checkConnection ();

private:
	void withdraw ();
	void enter ();
	bool registering () const { return host && !isLost; }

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

	std::function<bool ()> failed;
	IPtr<Linux::IRunLoop> host;
	std::vector<Event> events;
	std::vector<Timer> timers;
	bool isLost{false};
};

} // namespace Vst
} // namespace Steinberg
