// EditorHostRunLoop: a host's Linux::IRunLoop of the shape of the SDK editorhost's. It holds a
// reference to a handler only while the handler is registered, calls handlers through the raw
// pointers it took at registration, and drops its reference on unregister, also while that
// handler is being called. It counts the calls it makes.
#pragma once

#include "pluginterfaces/base/funknownimpl.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>

namespace Vastor
{
namespace Test
{

class EditorHostRunLoop
: public Steinberg::U::Implements<Steinberg::U::Directly<Steinberg::Linux::IRunLoop>>
{
public:
	using Clock = std::chrono::steady_clock;

	Steinberg::tresult PLUGIN_API registerEventHandler (
	    Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd) override;
	Steinberg::tresult PLUGIN_API
	unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override;
	Steinberg::tresult PLUGIN_API
	registerTimer (Steinberg::Linux::ITimerHandler* handler,
	               Steinberg::Linux::TimerInterval milliseconds) override;
	Steinberg::tresult PLUGIN_API
	unregisterTimer (Steinberg::Linux::ITimerHandler* handler) override;

	// Calls the handlers of readable descriptors and the due timers until the time is over.
	void run (std::chrono::milliseconds duration);
	// Calls every registered timer once, due or not.
	void fireAllTimers ();
	// Calls the handler registered for fd, as when the descriptor is readable.
	void signalDescriptor (Steinberg::Linux::FileDescriptor fd);

	std::size_t eventHandlerCount () const { return events.size (); }
	std::size_t timerCount () const { return timers.size (); }
	// Handler calls made since the loop was made or the counts were reset.
	std::size_t eventCalls{0};
	std::size_t timerCalls{0};

private:
	struct Event
	{
		Steinberg::IPtr<Steinberg::Linux::IEventHandler> reference;
		Steinberg::Linux::IEventHandler* call;
	};
	struct Timer
	{
		Steinberg::IPtr<Steinberg::Linux::ITimerHandler> reference;
		Steinberg::Linux::ITimerHandler* call;
		Clock::duration interval;
		Clock::time_point due;
	};

	void fireTimers (bool dueOnly);

	std::map<Steinberg::Linux::FileDescriptor, Event> events;
	std::map<uint64_t, Timer> timers;
	uint64_t lastTimerId{0};
};

} // namespace Test
} // namespace Vastor
