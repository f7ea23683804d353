// The controller's editor side: the editor view and the custom views.
// (Placeholder until the editor lands.)

#include "controller/againcontroller.h"

namespace Steinberg {
namespace Vst {

IPlugView* PLUGIN_API AGainController::createView (FIDString name)
{
	return nullptr;
}

VSTGUI::CView* AGainController::createCustomView (UTF8StringPtr name, const VSTGUI::UIAttributes& attributes,
                                                  const IUIDescription* description, VST3Editor* editor)
{
	return nullptr;
}

} // namespace Vst
} // namespace Steinberg
