// IPlugView::attached through the built bundle when X is missing or refuses: DISPLAY unset, a
// display with no server, a server that refuses this client, a socket that closes every
// connection, and a working display; with every platform type and with parents that are a
// real window, null, no window, and an id beyond X's. Each case runs in a child process, so a
// crash shows as the case's failure; after the case, the same module load must open a window
// on a working display and draw it.

#include "tests/reopen/pluginhost.h"
#include "tests/reopen/xserverprobe.h"
#include "tests/support/editorhostrunloop.h"
#include "tests/support/hostdisplay.h"
#include "tests/support/xservers.h"

#include "gtest/gtest.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

namespace Vastor
{
namespace Test
{
namespace
{

using namespace Steinberg;
using namespace std::chrono_literals;

enum class Situation
{
	Unset,
	NoServer,
	Refused,
	ClosedAtOnce,
	Working,
};

enum class Parent
{
	RealWindow,
	Null,
	NoWindow,
	BeyondWindowIds,
};

struct Case
{
	Situation situation;
	const char* type;
	Parent parent;
};

const char* nameOf (Situation s)
{
	switch (s)
	{
		case Situation::Unset:
			return "DISPLAY unset";
		case Situation::NoServer:
			return "no server";
		case Situation::Refused:
			return "refused";
		case Situation::ClosedAtOnce:
			return "closed at once";
		case Situation::Working:
			return "working";
	}
	return "?";
}

const char* nameOf (Parent p)
{
	switch (p)
	{
		case Parent::RealWindow:
			return "real window";
		case Parent::Null:
			return "null";
		case Parent::NoWindow:
			return "no window";
		case Parent::BeyondWindowIds:
			return "beyond window ids";
	}
	return "?";
}

std::ostream& operator<< (std::ostream& os, const Case& c)
{
	return os << nameOf (c.situation) << ", type " << (c.type ? c.type : "null") << ", parent "
	          << nameOf (c.parent);
}

class AttachedInADisplaySituation : public ::testing::TestWithParam<Case>
{
protected:
	static void SetUpTestSuite ()
	{
		plugin = std::make_unique<LoadedPlugin> ();
		refusing = std::make_unique<RefusingXvfb> ();
		closing = std::make_unique<ClosingDisplaySocket> ();
		noServer = ":" + std::to_string (unusedDisplayNumber (800));
	}
	static void TearDownTestSuite ()
	{
		closing = nullptr;
		refusing = nullptr;
		plugin = nullptr;
	}

	void SetUp () override
	{
		const char* name = std::getenv ("DISPLAY");
		if (!name || !*name)
			GTEST_SKIP () << "no X display (DISPLAY is not set)";
		working = name;
		ASSERT_TRUE (plugin && plugin->valid ());
		ASSERT_TRUE (refusing->running ()) << "cannot start an Xvfb that refuses";
		ASSERT_TRUE (closing->listening ()) << "cannot listen in place of a display";
	}

	// DISPLAY as the situation has it.
	void enter (Situation s)
	{
		switch (s)
		{
			case Situation::Unset:
				unsetenv ("DISPLAY");
				break;
			case Situation::NoServer:
				setenv ("DISPLAY", noServer.c_str (), 1);
				break;
			case Situation::Refused:
				setenv ("DISPLAY", refusing->name ().c_str (), 1);
				break;
			case Situation::ClosedAtOnce:
				setenv ("DISPLAY", closing->name ().c_str (), 1);
				break;
			case Situation::Working:
				setenv ("DISPLAY", working.c_str (), 1);
				break;
		}
	}

	// Runs in the child process: 0 when every expectation held; what failed goes to stderr.
	int runCase (const Case& c)
	{
		HostDisplay display (working.c_str ());
		if (!display.valid ())
			return fail ("no host connection to the working display");
		const xcb_window_t window = display.createWindow (800, 700);
		void* parent = nullptr;
		switch (c.parent)
		{
			case Parent::RealWindow:
				parent = HostDisplay::asParent (window);
				break;
			case Parent::Null:
				break;
			case Parent::NoWindow:
				parent = HostDisplay::asParent (window + 0x1000);
				break;
			case Parent::BeyondWindowIds:
				parent = reinterpret_cast<void*> ((uintptr_t{1} << 32) | window);
				break;
		}
		const bool x11 = c.type && std::string (c.type) == kPlatformTypeX11EmbedWindowID;
		const bool reachable = c.situation == Situation::Working && c.parent == Parent::RealWindow;
		const tresult expected = !x11 ? kInvalidArgument : reachable ? kResultTrue : kResultFalse;

		enter (c.situation);
		auto loop = owned (new EditorHostRunLoop);
		{
			IPtr<IPlugView> view = owned (plugin->controller->createView ("editor"));
			auto frame = owned (new HostPlugFrame (*loop, display, window));
			view->setFrame (frame);
			const tresult supported = view->isPlatformTypeSupported (c.type);
			if (supported != (x11 ? kResultTrue : kInvalidArgument))
				return fail ("isPlatformTypeSupported gave " + std::to_string (supported));
			const tresult result = view->attached (parent, c.type);
			if (result != expected)
				return fail ("attached gave " + std::to_string (result) + ", expected " +
				             std::to_string (expected));
			if (result != kResultTrue && loop->eventHandlerCount () + loop->timerCount () != 0)
				return fail ("a refused view registered with the host's run loop");
			if (view->removed () != kResultTrue)
				return fail ("removed failed");
			view->setFrame (nullptr);
		}
		if (loop->eventHandlerCount () + loop->timerCount () != 0)
			return fail ("registrations left in the host's run loop");

		// The same module load, a working display now.
		enter (Situation::Working);
		XServerProbe probe;
		IPtr<IPlugView> view = owned (plugin->controller->createView ("editor"));
		auto frame = owned (new HostPlugFrame (*loop, display, window));
		view->setFrame (frame);
		if (view->attached (HostDisplay::asParent (window), kPlatformTypeX11EmbedWindowID) !=
		    kResultTrue)
			return fail ("a later attached on the working display failed");
		const bool drawn = servedUntilDrawn (*loop, probe, window);
		view->removed ();
		view->setFrame (nullptr);
		if (!drawn)
			return fail ("the later window was not drawn");
		return 0;
	}

	static int fail (const std::string& what)
	{
		std::fprintf (stderr, "%s\n", what.c_str ());
		return 1;
	}

	static std::unique_ptr<LoadedPlugin> plugin;
	static std::unique_ptr<RefusingXvfb> refusing;
	static std::unique_ptr<ClosingDisplaySocket> closing;
	static std::string noServer;
	std::string working;
};

std::unique_ptr<LoadedPlugin> AttachedInADisplaySituation::plugin;
std::unique_ptr<RefusingXvfb> AttachedInADisplaySituation::refusing;
std::unique_ptr<ClosingDisplaySocket> AttachedInADisplaySituation::closing;
std::string AttachedInADisplaySituation::noServer;

TEST_P (AttachedInADisplaySituation, RefusesWhatCannotBeShownAndALaterWindowOpens)
{
	// A death test's child: a crash or a failed expectation ends it with another status.
	EXPECT_EXIT (std::_Exit (runCase (GetParam ())), ::testing::ExitedWithCode (0), "")
	    << GetParam ();
}

std::vector<Case> allCases ()
{
	std::vector<Case> cases;
	for (auto s : {Situation::Unset, Situation::NoServer, Situation::Refused,
	               Situation::ClosedAtOnce, Situation::Working})
		for (const char* type : {kPlatformTypeX11EmbedWindowID, kPlatformTypeHWND,
		                         kPlatformTypeNSView, "", static_cast<const char*> (nullptr)})
			for (auto p :
			     {Parent::RealWindow, Parent::Null, Parent::NoWindow, Parent::BeyondWindowIds})
				cases.push_back ({s, type, p});
	return cases;
}

INSTANTIATE_TEST_SUITE_P (Table, AttachedInADisplaySituation, ::testing::ValuesIn (allCases ()));

} // namespace
} // namespace Test
} // namespace Vastor
