// The module's factory: vendor information and the two class entries, the
// processor first (index 0) and the controller second (index 1).

#include "controller/againcontroller.h"
#include "entry/ids.h"
#include "entry/version.h"
#include "processor/again.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/vsttypes.h"
#include "public.sdk/source/main/pluginfactory.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{

// Returns a function-local static, so every call yields the same object, built on the first call.
const PClassInfo2& processorClassInfo ()
{
	static const PClassInfo2 info (ProcessorUID.toTUID (), PClassInfo::kManyInstances,
	                               kVstAudioEffectClass, "Vastor", Vst::kDistributable, "Fx",
	                               nullptr, VASTOR_VERSION_STR, kVstVersionString);
	return info;
}

const PClassInfo2& controllerClassInfo ()
{
	// Controller entry: class flags 0 and an empty subcategory string, unlike the processor's
	// distributable "Fx" entry.
	static const PClassInfo2 info (ControllerUID.toTUID (), PClassInfo::kManyInstances,
	                               kVstComponentControllerClass, "VastorController", 0, "", nullptr,
	                               VASTOR_VERSION_STR, kVstVersionString);
	return info;
}

} // namespace

SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory ()
{
	// A factory that already exists is handed out again with its reference count raised, so each
	// caller gets its own reference; only the first call builds and registers the classes.
	if (gPluginFactory)
	{
		gPluginFactory->addRef ();
		return gPluginFactory;
	}
	static PFactoryInfo factoryInfo (VASTOR_VENDOR, VASTOR_URL, VASTOR_EMAIL,
	                                 PFactoryInfo::kUnicode);
	gPluginFactory = new CPluginFactory (factoryInfo);
	// Registration order fixes the class indices, so swapping these two lines swaps the entries'
	// positions.
	gPluginFactory->registerClass (&processorClassInfo (), AGain::createInstance);
	gPluginFactory->registerClass (&controllerClassInfo (), AGainController::createInstance);
	return gPluginFactory;
}
