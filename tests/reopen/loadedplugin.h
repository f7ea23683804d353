// The host's side of a plug-in loaded from the built bundle, for tests that open its
// window: the bundle with a connected processor and controller, the plug frame that gives a
// view the host's run loop, and one opening and closing of the window.
#pragma once

#include "tests/reopen/pollrunloop.h"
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
#include <string>

namespace Vastor
{
namespace Test
{

using namespace Steinberg;
using namespace Steinberg::Vst;

// The host window's side of one view: gives the process-wide run loop and follows the
// sizes that the view asks for.
class HostPlugFrame : public U::Implements<U::Directly<IPlugFrame>>
{
public:
	HostPlugFrame (PollRunLoop& hostRunLoop, HostDisplay& hostDisplay, xcb_window_t hostWindow)
	: runLoop (hostRunLoop)
	, display (hostDisplay)
	, window (hostWindow)
	{
	}

	tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override
	{
		if (!view || !newSize)
			return kInvalidArgument;
		display.resizeWindow (window, newSize->getWidth (), newSize->getHeight ());
		return view->onSize (newSize);
	}

	tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
	{
		if (FUnknownPrivate::iidEqual (queried, Linux::IRunLoop::iid))
			return runLoop.queryInterface (queried, obj);
		return Base::queryInterface (queried, obj);
	}

private:
	PollRunLoop& runLoop;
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
		component = factory.createInstance<IComponent> (infos[0].ID ());
		controller = factory.createInstance<IEditController> (infos[1].ID ());
		if (!component || !controller)
		{
			ADD_FAILURE () << "the factory made no processor or no controller";
			return;
		}
		EXPECT_EQ (component->initialize (&host), kResultOk);
		EXPECT_EQ (controller->initialize (&host), kResultOk);
		auto componentPoint = U::cast<IConnectionPoint> (component);
		auto controllerPoint = U::cast<IConnectionPoint> (controller);
		if (componentPoint && controllerPoint)
		{
			toController = owned (new ConnectionProxy (componentPoint));
			toComponent = owned (new ConnectionProxy (controllerPoint));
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

	HostApplication host; // not reference counted: it lives as long as this object
	VST3::Hosting::Module::Ptr module;
	IPtr<IComponent> component;
	IPtr<IEditController> controller;
	IPtr<ConnectionProxy> toController;
	IPtr<ConnectionProxy> toComponent;
};

// One opening and closing of the plug-in window in a new window of the host, served for
// openTime. False (with a failure) when the view cannot be made or attached.
inline bool openAndClose (IEditController& controller, PollRunLoop& runLoop, HostDisplay& display,
                          int cycle, std::chrono::milliseconds openTime)
{
	IPtr<IPlugView> view = owned (controller.createView (ViewType::kEditor));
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
