// AGainController: the edit controller. Publishes the parameters, keeps the
// message text and the editor's polar level arrays, and builds the editor.
#pragma once

#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "public.sdk/source/vst/vsteditcontroller.h"
#include "vstgui/plugin-bindings/vst3editor.h"

#include <vector>

namespace Steinberg
{
namespace Vst
{

template <typename ControllerType>
class AGainUIMessageController;

// The edit controller: initialize publishes every parameter with the processor's initial value as
// its default, and the state methods read a whole stream before they change anything.
class AGainController : public EditControllerEx1,
                        public IMidiMapping,
                        public VSTGUI::VST3EditorDelegate
{
public:
	using UIMessageController = AGainUIMessageController<AGainController>;
	using UTF8StringPtr = VSTGUI::UTF8StringPtr;
	using IUIDescription = VSTGUI::IUIDescription;
	using VST3Editor = VSTGUI::VST3Editor;

	AGainController () = default;
	~AGainController () override = default;

	static FUnknown* createInstance (void* context);

	// ComponentBase
	tresult receiveText (const char8* text) SMTG_OVERRIDE;

	// IPluginBase
	tresult PLUGIN_API initialize (FUnknown* context) SMTG_OVERRIDE;
	tresult PLUGIN_API terminate () SMTG_OVERRIDE;

	// IConnectionPoint
	tresult PLUGIN_API notify (IMessage* message) SMTG_OVERRIDE;

	// IEditController
	tresult PLUGIN_API setComponentState (IBStream* state) SMTG_OVERRIDE;
	// Reads one byte-order byte (0 means little-endian units) and up to 128 UTF-16 units. A
	// shorter text replaces only the start of messageText, and every open message controller's
	// text edit is then updated.
	tresult PLUGIN_API setState (IBStream* state) SMTG_OVERRIDE;
	// Writes 257 bytes: a zero byte-order byte, then each of the 128 units low byte first.
	tresult PLUGIN_API getState (IBStream* state) SMTG_OVERRIDE;
	// Refuses a non-finite value and clamps any other to 0..1 before the base makes the text.
	tresult PLUGIN_API getParamStringByValue (ParamID tag, ParamValue valueNormalized,
	                                          String128 string) SMTG_OVERRIDE;
	// Reads at most 128 units and refuses malformed UTF-16 or a result outside 0..1.
	tresult PLUGIN_API getParamValueByString (ParamID tag, TChar* string,
	                                          ParamValue& valueNormalized) SMTG_OVERRIDE;
	// Refuses a non-finite value. A successful Group Bypass change is also stored for the current
	// group.
	tresult PLUGIN_API setParamNormalized (ParamID tag, ParamValue value) SMTG_OVERRIDE;
	IPlugView* PLUGIN_API createView (FIDString name) SMTG_OVERRIDE;

	// IMidiMapping
	tresult PLUGIN_API getMidiControllerAssignment (int32 busIndex, int16 channel,
	                                                CtrlNumber midiControllerNumber,
	                                                ParamID& id /*out*/) SMTG_OVERRIDE;

	// VST3EditorDelegate
	VSTGUI::CView* createCustomView (UTF8StringPtr name, const VSTGUI::UIAttributes& attributes,
	                                 const IUIDescription* description,
	                                 VST3Editor* editor) SMTG_OVERRIDE;
	// Makes a controller only for the name "MessageController" and keeps it in
	// uiMessageControllers until removeMessageController.
	VSTGUI::IController* createSubController (UTF8StringPtr name, const IUIDescription* description,
	                                          VST3Editor* editor) SMTG_OVERRIDE;

	// Message text and the live message sub-controllers.
	String128* getMessageText () { return &messageText; }
	// Keeps at most 127 units and drops a trailing high surrogate so that the stored text stays
	// well-formed.
	void storeMessageText (const TChar* text);
	void removeMessageController (UIMessageController* controller);

	OBJ_METHODS (AGainController, EditControllerEx1)
	DEFINE_INTERFACES
	DEF_INTERFACE (IMidiMapping)
	END_DEFINE_INTERFACES (EditControllerEx1)
	REFCOUNT_METHODS (EditControllerEx1)

	std::vector<UIMessageController*> uiMessageControllers;
	String128 messageText{};
	float inputPolar[128]{};
	float trafoPolar[128]{};
};

} // namespace Vst
} // namespace Steinberg
