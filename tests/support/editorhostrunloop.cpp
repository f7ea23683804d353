// EditorHostRunLoop (see the header).

#include "tests/support/editorhostrunloop.h"

#include <algorithm>
#include <poll.h>
#include <vector>

namespace Vastor
{
namespace Test
{

using namespace Steinberg;

//------------------------------------------------------------------------
tresult PLUGIN_API EditorHostRunLoop::registerEventHandler (Linux::IEventHandler* handler,
                                                            Linux::FileDescriptor fd)
{
	// A descriptor holds only one handler: a second registration for the same fd is refused rather
	// than replacing the first, and a null handler is refused too.
	if (!handler || events.count (fd))
		return kInvalidArgument;
	// The IPtr member keeps the handler referenced for as long as the entry lives, while calls go
	// through the raw copy.
	events[fd] = {handler, handler};
	return kResultTrue;
}

//------------------------------------------------------------------------
tresult PLUGIN_API EditorHostRunLoop::unregisterEventHandler (Linux::IEventHandler* handler)
{
	// The map is keyed by descriptor, so the handler is searched for; if it is registered on
	// several descriptors, each call removes only the entry with the lowest fd.
	auto it = std::find_if (events.begin (), events.end (),
	                        [&] (const auto& e) { return e.second.call == handler; });
	if (!handler || it == events.end ())
		return kResultFalse;
	// Erasing drops the loop's reference, even when this runs from inside that handler's own
	// onFDIsSet.
	events.erase (it);
	return kResultTrue;
}

//------------------------------------------------------------------------
tresult PLUGIN_API EditorHostRunLoop::registerTimer (Linux::ITimerHandler* handler,
                                                     Linux::TimerInterval milliseconds)
{
	// A zero interval is refused; it would make the timer due again on every pass of run.
	if (!handler || milliseconds == 0)
		return kInvalidArgument;
	const auto interval = std::chrono::milliseconds (milliseconds);
	// Ids are never reused, so an id collected by fireTimers cannot come to name a timer
	// registered during a handler call.
	timers[++lastTimerId] = {handler, handler, interval, Clock::now () + interval};
	return kResultTrue;
}

//------------------------------------------------------------------------
tresult PLUGIN_API EditorHostRunLoop::unregisterTimer (Linux::ITimerHandler* handler)
{
	auto it = std::find_if (timers.begin (), timers.end (),
	                        [&] (const auto& t) { return t.second.call == handler; });
	if (!handler || it == timers.end ())
		return kResultFalse;
	timers.erase (it);
	return kResultTrue;
}

//------------------------------------------------------------------------
// Like the editorhost's timer processor: the ids of the timers to fire are taken first, and
// each is looked up again before its call; the call goes through the raw pointer.
void EditorHostRunLoop::fireTimers (bool dueOnly)
{
	// One time stamp serves the whole pass. The next due time is counted from this pass, not from
	// the old due time, so missed ticks are not caught up: with a 50 ms interval due at 100, a
	// pass at 130 sets 180.
	const auto now = Clock::now ();
	std::vector<uint64_t> toFire;
	for (auto& t : timers)
	{
		if (dueOnly && t.second.due > now)
			continue;
		toFire.push_back (t.first);
		t.second.due = now + t.second.interval;
	}
	// Each id is looked up again because a handler may unregister other timers, or itself, during
	// its call. Removed timers are skipped, and timers registered meanwhile wait for the next
	// pass.
	for (auto id : toFire)
	{
		auto it = timers.find (id);
		if (it == timers.end ())
			continue;
		// The pointer is read before the call, so if onTimer unregisters its own timer the call
		// still completes through it.
		Linux::ITimerHandler* handler = it->second.call;
		++timerCalls;
		handler->onTimer ();
	}
}

//------------------------------------------------------------------------
void EditorHostRunLoop::fireAllTimers ()
{
	fireTimers (false);
}

//------------------------------------------------------------------------
void EditorHostRunLoop::signalDescriptor (Linux::FileDescriptor fd)
{
	// Unknown descriptors are ignored and not counted.
	auto it = events.find (fd);
	if (it == events.end ())
		return;
	Linux::IEventHandler* handler = it->second.call;
	++eventCalls;
	handler->onFDIsSet (fd);
}

//------------------------------------------------------------------------
void EditorHostRunLoop::run (std::chrono::milliseconds duration)
{
	const auto end = Clock::now () + duration;
	for (;;)
	{
		fireTimers (true);
		const auto now = Clock::now ();
		if (now >= end)
			return;
		// The wait ends at the earliest due timer or at the end of the run, whichever comes first.
		auto wakeUp = end;
		for (const auto& t : timers)
			wakeUp = std::min (wakeUp, t.second.due);
		// duration_cast truncates, so one millisecond is added: with 2.4 ms left the wait is 3 ms
		// and the loop wakes after the due time, not just before it.
		const auto timeout = std::max<long long> (
		    0, std::chrono::duration_cast<std::chrono::milliseconds> (wakeUp - now).count () + 1);

		// Rebuilt on each pass because handlers may register or unregister descriptors during
		// their calls.
		std::vector<pollfd> fds;
		for (const auto& e : events)
			fds.push_back ({e.first, POLLIN, 0});
		// A timeout or an error, EINTR included, goes straight back to firing timers and checking
		// the end time.
		if (poll (fds.data (), fds.size (), static_cast<int> (timeout)) <= 0)
			continue;
		for (const auto& p : fds)
		{
			// Any revents counts, POLLHUP and POLLERR too; signalDescriptor looks the fd up again,
			// so one unregistered earlier in this pass is skipped.
			if (p.revents != 0)
				signalDescriptor (p.fd);
		}
	}
}

} // namespace Test
} // namespace Vastor
