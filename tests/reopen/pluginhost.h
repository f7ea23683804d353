// The host's side of the plug-in as the reopen tests have it: the built bundle loaded through
// the SDK's hosting classes with a connected processor and controller, and the host window's
// plug frame that hands out a run loop and follows the sizes the view asks for.
#pragma once

#include "tests/reopen/pollrunloop.h"
#include "tests/reopen/xserverprobe.h"
#include "tests/support/editorhostrunloop.h"
#include "tests/support/hostdisplay.h"

#include "pluginterfaces/base/funknownimpl.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "public.sdk/source/vst/hosting/connectionproxy.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "public.sdk/source/vst/hosting/module.h"

#include "gtest/gtest.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace Vastor
{
namespace Test
{

// The number of cycles the variable names when it is a number above atLeast, else fallback.
inline int cyclesFromEnvironment (const char* variable, int fallback, int atLeast)
{
	if (const char* text = std::getenv (variable))
	{
		const int cycles = std::atoi (text);
		if (cycles > atLeast)
			return cycles;
	}
	return fallback;
}

// Whether the variable asks for a line per cycle (set, and not "0").
inline bool traceRequested (const char* variable)
{
	const char* text = std::getenv (variable);
	return text && *text && *text != '0';
}

// The middle of the Copy button, in the plug-in's window.
constexpr int kCopyButtonX = 646;
constexpr int kCopyButtonY = 318;

// The frame's background, which a drawn window shows left of the status line's text end
// and below the template's controls.
constexpr int64_t kFrameBackground = 0x343434;
constexpr int kBackgroundX = 150;
constexpr int kBackgroundY = 690;

// Serves the loop until the window shows the frame's background; false after two seconds.
inline bool servedUntilDrawn (EditorHostRunLoop& loop, XServerProbe& probe, xcb_window_t window)
{
	for (int turn = 0; turn < 40; ++turn)
	{
		loop.run (std::chrono::milliseconds (50));
		if (probe.pixel (window, kBackgroundX, kBackgroundY) == kFrameBackground)
			return true;
	}
	return false;
}

// The host window's side of one view: gives the host's run loop and follows the sizes that
// the view asks for.
class HostPlugFrame : public Steinberg::U::Implements<Steinberg::U::Directly<Steinberg::IPlugFrame>>
{
public:
	HostPlugFrame (Steinberg::Linux::IRunLoop& hostRunLoop, HostDisplay& hostDisplay,
	               xcb_window_t hostWindow)
	: runLoop (hostRunLoop)
	, display (hostDisplay)
	, window (hostWindow)
	{
	}

	Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view,
	                                          Steinberg::ViewRect* newSize) override
	{
		if (!view || !newSize)
			return Steinberg::kInvalidArgument;
		display.resizeWindow (window, newSize->getWidth (), newSize->getHeight ());
		return view->onSize (newSize);
	}

	Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID queried,
	                                              void** obj) override
	{
		if (Steinberg::FUnknownPrivate::iidEqual (queried, Steinberg::Linux::IRunLoop::iid))
			return runLoop.queryInterface (queried, obj);
		return Base::queryInterface (queried, obj);
	}

private:
	Steinberg::Linux::IRunLoop& runLoop;
	HostDisplay& display;
	xcb_window_t window;
};

// The bundle loaded and a connected processor and controller made from it, as a host has
// them while a track holds the plug-in. The destructor unloads the module.
class LoadedPlugin
{
public:
	LoadedPlugin ()
	{
		using namespace Steinberg;
		std::string error;
		module = VST3::Hosting::Module::create (VASTOR_BUNDLE_PATH, error);
		if (!module)
		{
			ADD_FAILURE () << "cannot load " << VASTOR_BUNDLE_PATH << ": " << error;
			return;
		}
		auto factory = module->getFactory ();
		factory.setHostContext (&host);
		auto infos = factory.classInfos ();
		if (infos.size () < 2)
		{
			ADD_FAILURE () << "the factory lists fewer than two classes";
			return;
		}
		component = factory.createInstance<Vst::IComponent> (infos[0].ID ());
		controller = factory.createInstance<Vst::IEditController> (infos[1].ID ());
		if (!component || !controller)
		{
			ADD_FAILURE () << "the factory made no processor or no controller";
			return;
		}
		EXPECT_EQ (component->initialize (&host), kResultOk);
		EXPECT_EQ (controller->initialize (&host), kResultOk);
		auto componentPoint = U::cast<Vst::IConnectionPoint> (component);
		auto controllerPoint = U::cast<Vst::IConnectionPoint> (controller);
		if (componentPoint && controllerPoint)
		{
			toController = owned (new Vst::ConnectionProxy (componentPoint));
			toComponent = owned (new Vst::ConnectionProxy (controllerPoint));
			toController->connect (controllerPoint);
			toComponent->connect (componentPoint);
		}
	}

	~LoadedPlugin ()
	{
		if (toController)
			toController->disconnect ();
		if (toComponent)
			toComponent->disconnect ();
		toController = nullptr;
		toComponent = nullptr;
		if (controller)
			controller->terminate ();
		if (component)
			component->terminate ();
		controller = nullptr;
		component = nullptr;
		module = nullptr; // ModuleExit, then the library is closed
	}

	bool valid () const { return component && controller; }

	Steinberg::Vst::HostApplication host; // not reference counted: lives as long as this object
	VST3::Hosting::Module::Ptr module;
	Steinberg::IPtr<Steinberg::Vst::IComponent> component;
	Steinberg::IPtr<Steinberg::Vst::IEditController> controller;
	Steinberg::IPtr<Steinberg::Vst::ConnectionProxy> toController;
	Steinberg::IPtr<Steinberg::Vst::ConnectionProxy> toComponent;
};

// One opening and closing of the plug-in window in a new window of the host, served for
// openTime. False (with a failure) when the view cannot be made or attached.
inline bool openAndClose (Steinberg::Vst::IEditController& controller, PollRunLoop& runLoop,
                          HostDisplay& display, int cycle, std::chrono::milliseconds openTime)
{
	using namespace Steinberg;
	IPtr<IPlugView> view = owned (controller.createView (Vst::ViewType::kEditor));
	if (!view)
	{
		ADD_FAILURE () << "cycle " << cycle << ": createView (\"editor\") gave no view";
		return false;
	}
	ViewRect size;
	EXPECT_EQ (view->getSize (&size), kResultTrue);
	int width = size.getWidth () > 0 ? size.getWidth () : 800;
	int height = size.getHeight () > 0 ? size.getHeight () : 700;
	xcb_window_t window = display.createWindow (width, height);

	auto frame = owned (new HostPlugFrame (runLoop, display, window));
	bool attached = false;
	if (view->setFrame (frame) != kResultTrue)
		ADD_FAILURE () << "cycle " << cycle << ": setFrame failed";
	else if (view->attached (HostDisplay::asParent (window), kPlatformTypeX11EmbedWindowID) !=
	         kResultTrue)
		ADD_FAILURE () << "cycle " << cycle << ": attached failed";
	else
	{
		attached = true;
		// The window's X connection and timers are served by the host's loop.
		EXPECT_GE (runLoop.eventHandlerCount (), 1u) << "cycle " << cycle;
		EXPECT_GE (runLoop.timerCount (), 1u) << "cycle " << cycle;
		runLoop.run (openTime);
		EXPECT_EQ (view->removed (), kResultTrue) << "cycle " << cycle;
	}
	view->setFrame (nullptr);
	view = nullptr;
	display.destroyWindow (window);
	return attached;
}

} // namespace Test
} // namespace Vastor
