// Loads the built bundle once per test process, as a host does, and makes initialised
// processor and controller instances from its factory.
#pragma once

#include "pluginterfaces/base/funknownimpl.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "public.sdk/source/vst/hosting/module.h"

#include "gtest/gtest.h"

#include <string>

namespace Vastor
{
namespace Test
{

using namespace Steinberg;
using namespace Steinberg::Vst;

// The host application context handed to every component.
inline HostApplication& hostContext ()
{
	static HostApplication* host = new HostApplication (); // lives as long as the module
	return *host;
}

// The module, loaded on first use and kept until the process ends.
inline const VST3::Hosting::Module::Ptr& bundle ()
{
	static VST3::Hosting::Module::Ptr module = []
	{
		std::string error;
		auto loaded = VST3::Hosting::Module::create (VASTOR_BUNDLE_PATH, error);
		if (!loaded)
			ADD_FAILURE () << "cannot load " << VASTOR_BUNDLE_PATH << ": " << error;
		else
			loaded->getFactory ().setHostContext (&hostContext ());
		return loaded;
	}();
	return module;
}

inline VST3::Hosting::ClassInfo classInfo (size_t index)
{
	return bundle ()->getFactory ().classInfos ().at (index);
}

inline std::u16string text (const String128 value)
{
	return std::u16string (value);
}

// A processor and a controller from the bundle, initialised with the host context.
struct PluginPair
{
	PluginPair ()
	{
		const auto& factory = bundle ()->getFactory ();
		component = factory.createInstance<IComponent> (classInfo (0).ID ());
		controller = factory.createInstance<IEditController> (classInfo (1).ID ());
		if (!component || !controller)
		{
			ADD_FAILURE () << "the factory made no processor or no controller";
			return;
		}
		EXPECT_EQ (component->initialize (&hostContext ()), kResultOk);
		EXPECT_EQ (controller->initialize (&hostContext ()), kResultOk);
		processor = U::cast<IAudioProcessor> (component);
	}
	~PluginPair ()
	{
		if (component)
			component->terminate ();
		if (controller)
			controller->terminate ();
	}

	bool valid () const { return component && controller && processor; }

	IPtr<IComponent> component;
	IPtr<IAudioProcessor> processor;
	IPtr<IEditController> controller;
};

} // namespace Test
} // namespace Vastor
