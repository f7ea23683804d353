// A host's write to Group Bypass while plug-in windows are open in real X windows, their
// timers served by the host's run loop.

#include "controller/groupbypass.h"
#include "editor/myvst3editor2.h"
#include "editor/x11runloop.h"
#include "editortestsupport.h"
#include "entry/ids.h"
#include "pollrunloopplugframe.h"
#include "tests/reopen/pollrunloop.h"
#include "tests/reopen/xserverprobe.h"
#include "tests/support/hostdisplay.h"

#include "pluginterfaces/base/funknownimpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace Steinberg
{
namespace Vst
{
namespace
{

using namespace std::chrono_literals;
using EditorTest::ControllerHolder;

// A plug-in instance whose window is open in an X window of the host.
struct OpenInstance
{
	OpenInstance (Vastor::Test::HostDisplay& hostDisplay, Vastor::Test::XServerProbe& probe,
	              Vastor::Test::PollRunLoop& runLoop)
	: display (hostDisplay)
	, frame (owned (new PollRunLoopPlugFrame (runLoop)))
	{
		view = owned (static_cast<IPlugView*> (
		    new myVST3Editor2 (controller.get (), "view", "again.uidesc")));
		view->setFrame (frame);
		window = display.createWindow (900, 800);
		EXPECT_TRUE (probe.waitUntilExists (window));
		opened = view->attached (Vastor::Test::HostDisplay::asParent (window),
		                         kPlatformTypeX11EmbedWindowID) == kResultTrue;
	}
	~OpenInstance ()
	{
		if (opened)
			view->removed ();
		view->setFrame (nullptr);
		view = nullptr;
		display.destroyWindow (window);
	}

	Vastor::Test::HostDisplay& display;
	ControllerHolder controller;
	IPtr<PollRunLoopPlugFrame> frame;
	IPtr<IPlugView> view;
	uint32_t window{0};
	bool opened{false};
};

class GroupBypassHostWrite : public ::testing::Test
{
protected:
	void SetUp () override
	{
		const char* displayName = std::getenv ("DISPLAY");
		if (!displayName || !*displayName)
			GTEST_SKIP () << "no X display (DISPLAY is not set)";
		std::fill (std::begin (groupBypass), std::end (groupBypass), 0.f);
		ASSERT_TRUE (display.valid () && probe.valid ());
	}
	void TearDown () override
	{
		std::fill (std::begin (groupBypass), std::end (groupBypass), 0.f);
		releaseX11RunLoop ();
	}

	// Runs the host's loop long enough for several timer steps of every open window.
	void runTimers ()
	{
		const auto before = runLoop->timerCalls ();
		runLoop->run (350ms);
		ASSERT_GT (runLoop->timerCalls (), before + 2) << "the windows' timers did not run";
	}

	Vastor::Test::HostDisplay display;
	Vastor::Test::XServerProbe probe;
	IPtr<Vastor::Test::PollRunLoop> runLoop{owned (new Vastor::Test::PollRunLoop)};
};

// The host's value holds in the instance it was written to and becomes the group's value, which
// another open window of the group passes to its host as one bracketed edit.
TEST_F (GroupBypassHostWrite, HoldsAndBecomesTheGroupsValue)
{
	OpenInstance written (display, probe, *runLoop);
	OpenInstance other (display, probe, *runLoop);
	ASSERT_TRUE (written.opened && other.opened);
	// Both in group 3; the other one's host has heard of the group's value before.
	for (auto* instance : {&written, &other})
		instance->controller->setParamNormalized (kGroupId, 1.0);
	runTimers ();
	for (auto* instance : {&written, &other})
		instance->controller.handler.clear ();

	for (double hostValue : {1.0, 0.0, 1.0})
	{
		SCOPED_TRACE (hostValue);
		written.controller->setParamNormalized (kBypGroupId, hostValue);
		runTimers ();

		EXPECT_EQ (written.controller->getParamNormalized (kBypGroupId), hostValue);
		EXPECT_EQ (groupBypass[3], static_cast<float> (hostValue));
		EXPECT_TRUE (written.controller.handler.calls.empty ())
		    << "the window reports nothing back to the host that wrote the value";

		EXPECT_EQ (other.controller->getParamNormalized (kBypGroupId), hostValue);
		const std::vector<std::string> bracketed = {"begin 31", "perform 31", "end 31"};
		EXPECT_EQ (other.controller.handler.calls, bracketed);
		EXPECT_EQ (other.controller.handler.editsOf (kBypGroupId),
		           std::vector<ParamValue>{hostValue});
		other.controller.handler.clear ();
	}
	EXPECT_EQ (groupBypass[0] + groupBypass[1] + groupBypass[2], 0.f) << "only group 3 changed";
}

} // namespace
} // namespace Vst
} // namespace Steinberg
