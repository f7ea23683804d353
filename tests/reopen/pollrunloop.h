// PollRunLoop: the host's side of Linux::IRunLoop as one process-wide loop, serving
// file-descriptor handlers and timers with poll () on the thread that runs it.
#pragma once

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <vector>

namespace Vastor
{
namespace Test
{

class PollRunLoop final : public Steinberg::Linux::IRunLoop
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

	Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
	Steinberg::uint32 PLUGIN_API addRef () override;
	Steinberg::uint32 PLUGIN_API release () override;

	// Calls the handlers of readable descriptors and the due timers until the time is over.
	void run (std::chrono::milliseconds duration);

	std::size_t eventHandlerCount () const { return events.size (); }
	// Timer handlers called since the loop was made.
	std::size_t timerCalls () const { return calledTimers; }
	std::size_t timerCount () const { return timers.size (); }
	// References held to this loop, the host's own among them.
	Steinberg::uint32 references () const { return refCount; }

private:
	struct EventEntry
	{
		Steinberg::IPtr<Steinberg::Linux::IEventHandler> handler;
		Steinberg::Linux::FileDescriptor fd;
	};
	struct TimerEntry
	{
		Steinberg::IPtr<Steinberg::Linux::ITimerHandler> handler;
		Clock::duration interval;
		Clock::time_point due;
	};

	void fireDueTimers ();
	bool isRegistered (Steinberg::Linux::IEventHandler* handler, int fd) const;

	std::vector<EventEntry> events;
	std::vector<TimerEntry> timers;
	std::size_t calledTimers{0};
	std::atomic<Steinberg::uint32> refCount{1};
};

} // namespace Test
} // namespace Vastor
