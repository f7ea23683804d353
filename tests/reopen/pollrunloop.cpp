// PollRunLoop (see the header).

#include "tests/reopen/pollrunloop.h"

#include <algorithm>
#include <poll.h>

namespace Vastor
{
namespace Test
{

using namespace Steinberg;

//------------------------------------------------------------------------
tresult PLUGIN_API PollRunLoop::registerEventHandler (Linux::IEventHandler* handler,
                                                      Linux::FileDescriptor fd)
{
	// Duplicates are accepted, so one handler may watch several descriptors, or one descriptor
	// twice. The IPtr in the entry holds a reference to the handler until it is unregistered.
	if (!handler || fd < 0)
		return kInvalidArgument;
	events.push_back ({handler, fd});
	return kResultTrue;
}

//------------------------------------------------------------------------
tresult PLUGIN_API PollRunLoop::unregisterEventHandler (Linux::IEventHandler* handler)
{
	// remove_if moves every entry of this handler, whatever its descriptor, behind the returned
	// iterator. If none matched, end equals events.end () and kResultFalse reports that nothing
	// was there.
	auto end = std::remove_if (events.begin (), events.end (),
	                           [&] (const EventEntry& e) { return e.handler == handler; });
	if (end == events.end ())
		return kResultFalse;
	events.erase (end, events.end ());
	return kResultTrue;
}

//------------------------------------------------------------------------
tresult PLUGIN_API PollRunLoop::registerTimer (Linux::ITimerHandler* handler,
                                               Linux::TimerInterval milliseconds)
{
	// A zero interval is refused. The first call comes one interval after registration, not at
	// once.
	if (!handler || milliseconds == 0)
		return kInvalidArgument;
	auto interval = std::chrono::milliseconds (milliseconds);
	timers.push_back ({handler, interval, Clock::now () + interval});
	return kResultTrue;
}

//------------------------------------------------------------------------
tresult PLUGIN_API PollRunLoop::unregisterTimer (Linux::ITimerHandler* handler)
{
	auto end = std::remove_if (timers.begin (), timers.end (),
	                           [&] (const TimerEntry& t) { return t.handler == handler; });
	if (end == timers.end ())
		return kResultFalse;
	timers.erase (end, timers.end ());
	return kResultTrue;
}

//------------------------------------------------------------------------
tresult PLUGIN_API PollRunLoop::queryInterface (const TUID queried, void** obj)
{
	if (FUnknownPrivate::iidEqual (queried, Linux::IRunLoop::iid) ||
	    FUnknownPrivate::iidEqual (queried, FUnknown::iid))
	{
		// The caller receives a counted reference and must release it. Both IIDs hand out the same
		// pointer.
		addRef ();
		*obj = static_cast<Linux::IRunLoop*> (this);
		return kResultOk;
	}
	*obj = nullptr;
	return kNoInterface;
}

//------------------------------------------------------------------------
uint32 PLUGIN_API PollRunLoop::addRef ()
{
	return ++refCount;
}

//------------------------------------------------------------------------
uint32 PLUGIN_API PollRunLoop::release ()
{
	// The count starts at 1 for the creator. left is a local copy, so returning it after delete
	// this reads no member.
	auto left = --refCount;
	if (left == 0)
		delete this;
	return left;
}

//------------------------------------------------------------------------
bool PollRunLoop::isRegistered (Linux::IEventHandler* handler, int fd) const
{
	return std::any_of (events.begin (), events.end (),
	                    [&] (const EventEntry& e) { return e.handler == handler && e.fd == fd; });
}

//------------------------------------------------------------------------
// A handler may unregister itself or others while it runs: the loop works on a copy and
// calls only what is still registered.
void PollRunLoop::fireDueTimers ()
{
	// One now serves every timer, so a fired timer's next deadline is now plus its interval. A
	// timer late by several intervals fires once, not once per missed interval.
	auto now = Clock::now ();
	// The IPtr copies keep each due handler referenced while the callbacks run, even if one
	// callback unregisters another.
	std::vector<IPtr<Linux::ITimerHandler>> due;
	for (auto& t : timers)
	{
		if (t.due <= now)
		{
			due.push_back (t.handler);
			t.due = now + t.interval;
		}
	}
	for (auto& handler : due)
	{
		auto stillThere = std::any_of (timers.begin (), timers.end (),
		                               [&] (const TimerEntry& t) { return t.handler == handler; });
		if (stillThere)
		{
			++calledTimers;
			handler->onTimer ();
		}
	}
}

//------------------------------------------------------------------------
void PollRunLoop::run (std::chrono::milliseconds duration)
{
	const auto end = Clock::now () + duration;
	for (;;)
	{
		// Timers fire before the end check, so even a zero duration gives due timers one call.
		fireDueTimers ();
		auto now = Clock::now ();
		if (now >= end)
			return;
		auto wakeUp = end;
		for (const auto& t : timers)
			wakeUp = std::min (wakeUp, t.due);
		// duration_cast truncates, hence the extra millisecond. With 2.4 ms left the timeout is 2
		// + 1 = 3, so poll does not wake just before the deadline and spin. A deadline already
		// past clamps to 0.
		auto timeout = std::max<long long> (
		    0, std::chrono::duration_cast<std::chrono::milliseconds> (wakeUp - now).count () + 1);

		// poll works on a copy, because a handler called below may register or unregister and so
		// change events while the loop walks it.
		auto waiting = events;
		std::vector<pollfd> fds;
		for (const auto& e : waiting)
			fds.push_back ({e.fd, POLLIN, 0});
		// With no descriptors, poll only sleeps for the timeout. A timeout or an error such as an
		// interrupted call goes straight to the next pass, which fires timers and checks the end.
		if (poll (fds.data (), fds.size (), static_cast<int> (timeout)) <= 0)
			continue;
		for (std::size_t i = 0; i < fds.size (); ++i)
		{
			// A descriptor is served only if its handler is still registered for it after the
			// earlier callbacks of this pass.
			if (fds[i].revents != 0 && isRegistered (waiting[i].handler, waiting[i].fd))
				waiting[i].handler->onFDIsSet (waiting[i].fd);
		}
	}
}

} // namespace Test
} // namespace Vastor
