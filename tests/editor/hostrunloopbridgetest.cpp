// The bridge between VSTGUI's X11 run loop and a host's run loop, with a host run loop shaped
// like the SDK editorhost's (raw pointers called, references dropped on unregister): adapters
// that outlive their own calls, and a failed connection taken off the host at once.

#include "editor/hostrunloopbridge.h"
#include "tests/support/editorhostrunloop.h"

#include <gtest/gtest.h>

#include <functional>

namespace Steinberg
{
namespace Vst
{
namespace
{

using Vastor::Test::EditorHostRunLoop;

// VSTGUI's side: handlers that count their calls and may act on the bridge meanwhile.
struct VstguiEvents : VSTGUI::X11::IEventHandler
{
	void onEvent () override
	{
		++calls;
		if (action)
			action ();
	}
	int calls{0};
	std::function<void ()> action;
};

struct VstguiTimer : VSTGUI::X11::ITimerHandler
{
	void onTimer () override
	{
		++calls;
		if (action)
			action ();
	}
	int calls{0};
	std::function<void ()> action;
};

constexpr int kConnectionFd = 100;
constexpr uint64_t kInterval = 10;

class BridgeToEditorHostLoop : public ::testing::Test
{
protected:
	void SetUp () override
	{
		bridge->registerEventHandler (kConnectionFd, &events);
		bridge->registerTimer (kInterval, &timer);
		bridge->serve (loop);
		ASSERT_EQ (loop->eventHandlerCount (), 1u);
		ASSERT_EQ (loop->timerCount (), 1u);
	}

	bool failed{false};
	VSTGUI::SharedPointer<HostRunLoopBridge> bridge{
	    VSTGUI::makeOwned<HostRunLoopBridge> ([this] () { return failed; })};
	IPtr<EditorHostRunLoop> loop{owned (new EditorHostRunLoop)};
	VstguiEvents events;
	VstguiTimer timer;
};

//------------------------------------------------------------------------
// A knob turned with the wheel replaces its end-edit timer while the wheel event is handed
// on at the start of that timer's own call.
TEST_F (BridgeToEditorHostLoop, ATimerStoppedByAnEventHandedOnAtTheStartOfItsOwnCall)
{
	events.action = [this] () { bridge->unregisterTimer (&timer); };
	loop->fireAllTimers ();
	EXPECT_EQ (events.calls, 1);
	EXPECT_EQ (timer.calls, 0) << "a stopped timer was called";
	EXPECT_EQ (loop->timerCount (), 0u);
	loop->fireAllTimers ();
	EXPECT_EQ (timer.calls, 0);
}

TEST_F (BridgeToEditorHostLoop, ATimerThatStopsItself)
{
	timer.action = [this] () { bridge->unregisterTimer (&timer); };
	loop->fireAllTimers ();
	EXPECT_EQ (timer.calls, 1);
	EXPECT_EQ (loop->timerCount (), 0u);
	loop->fireAllTimers ();
	EXPECT_EQ (timer.calls, 1);
}

TEST_F (BridgeToEditorHostLoop, AnEventHandlerThatUnregistersItself)
{
	events.action = [this] () { bridge->unregisterEventHandler (&events); };
	loop->signalDescriptor (kConnectionFd);
	EXPECT_EQ (events.calls, 1);
	EXPECT_EQ (loop->eventHandlerCount (), 0u);
	loop->signalDescriptor (kConnectionFd);
	loop->fireAllTimers ();
	EXPECT_EQ (events.calls, 1);
	EXPECT_EQ (timer.calls, 1);
}

//------------------------------------------------------------------------
// Noticed in a descriptor call or in a timer call alike: after the failure nothing of the
// bridge stays with the host, however the run loops change, until a new connection.
TEST_F (BridgeToEditorHostLoop, AFailedConnectionLeavesEveryHostRunLoopUntilRenewed)
{
	for (const bool byTimer : {false, true})
	{
		SCOPED_TRACE (byTimer ? "noticed in a timer call" : "noticed in a descriptor call");
		failed = true;
		if (byTimer)
			loop->fireAllTimers ();
		else
			loop->signalDescriptor (kConnectionFd);
		EXPECT_TRUE (bridge->lost ());
		EXPECT_EQ (loop->eventHandlerCount (), 0u);
		EXPECT_EQ (loop->timerCount (), 0u);

		// Another window's run loop, and a timer registered meanwhile: recorded, not served.
		auto other = owned (new EditorHostRunLoop);
		bridge->serve (other);
		VstguiTimer later;
		EXPECT_TRUE (bridge->registerTimer (kInterval, &later));
		EXPECT_EQ (other->eventHandlerCount () + other->timerCount (), 0u);
		bridge->serve (loop);
		EXPECT_EQ (loop->eventHandlerCount () + loop->timerCount (), 0u);

		failed = false;
		bridge->renew ();
		EXPECT_FALSE (bridge->lost ());
		EXPECT_EQ (loop->eventHandlerCount (), 1u);
		EXPECT_EQ (loop->timerCount (), 2u);
		EXPECT_TRUE (bridge->unregisterTimer (&later));
		EXPECT_EQ (loop->timerCount (), 1u);
	}
}

TEST_F (BridgeToEditorHostLoop, AWorkingConnectionStaysServed)
{
	loop->signalDescriptor (kConnectionFd);
	loop->fireAllTimers ();
	EXPECT_FALSE (bridge->lost ());
	EXPECT_EQ (events.calls, 2); // once more handed on by the timer
	EXPECT_EQ (timer.calls, 1);
	EXPECT_EQ (loop->eventHandlerCount (), 1u);
	EXPECT_EQ (loop->timerCount (), 1u);
}

} // namespace
} // namespace Vst
} // namespace Steinberg
