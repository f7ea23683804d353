// AGainController: construction, parameter list, state streams, messages,
// MIDI mapping and the message sub-controller list.

#include "controller/againcontroller.h"

#include "controller/messagetext.h"
#include "editor/againuimessagecontroller.h"
#include "entry/ids.h"
#include "entry/utf16text.h"

#include "base/source/fstreamer.h"
#include "base/source/fstring.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ustring.h"
#include "vstgui/lib/controls/ctextedit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

namespace Steinberg
{
namespace Vst
{

//------------------------------------------------------------------------
FUnknown* AGainController::createInstance (void* /*context*/)
{
	return static_cast<IEditController*> (new AGainController);
}

//------------------------------------------------------------------------
tresult PLUGIN_API AGainController::initialize (FUnknown* context)
{
	tresult result = EditControllerEx1::initialize (context);
	if (result != kResultOk)
		return result;

	storeMessageText (STR16 ("Hello Fifth!"));

	// Percent controls: 0 to 100 shown with two decimals.
	auto addRange =
	    [this] (const TChar* title, ParamID id, const TChar* units, ParamValue defaultPlain)
	{
		auto* parameter = new RangeParameter (title, id, units, 0., 100., defaultPlain, 0,
		                                      ParameterInfo::kCanAutomate, kRootUnitId, nullptr);
		parameter->setPrecision (2);
		parameters.addParameter (parameter);
	};
	auto addList =
	    [this] (const TChar* title, ParamID id, std::initializer_list<const TChar*> entries)
	{
		auto* parameter = new StringListParameter (
		    title, id, nullptr, ParameterInfo::kCanAutomate | ParameterInfo::kIsList, kRootUnitId,
		    nullptr);
		for (auto entry : entries)
			parameter->appendString (entry);
		parameters.addParameter (parameter);
	};
	auto addMeter = [this] (const TChar* title, ParamID id)
	{
		parameters.addParameter (title, nullptr, 0, 0., ParameterInfo::kIsReadOnly, id, kRootUnitId,
		                         nullptr);
	};

	addRange (STR16 ("Widen"), kWidenId, STR16 ("%"), 0.);
	addRange (STR16 ("Freq   "), kFreqId, STR16 ("%"), 0.);
	addRange (STR16 ("Color"), kColorId, STR16 ("%"), 20.);
	addRange (STR16 ("Focus"), kFocusId, STR16 ("%"), 0.);
	parameters.addParameter (STR16 ("Bypass"), nullptr, 1, 0.,
	                         ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass, kBypassId,
	                         kRootUnitId, nullptr);
	addRange (STR16 ("Dynamic"), kDynamicId, STR16 (""), 0.);
	addRange (STR16 ("CheckMono"), kCheckMonoId, STR16 (""), 0.);
	addList (STR16 ("Mode"), kModeId,
	         {STR16 ("M->S Spread1"), STR16 ("M->S Phase"), STR16 ("M->S EQ"),
	          STR16 ("M->S Pan Above"), STR16 ("M->S Pan Below"), STR16 ("M->S Delay"),
	          STR16 ("M->S Ambient"), STR16 ("S->S Mid/Side"), STR16 ("S->S Delay"),
	          STR16 ("S->S Ambient"), STR16 ("S->S Phase")});
	addRange (STR16 ("Size"), kSizeId, STR16 (""), 0.);
	addMeter (STR16 ("InLevelL"), kInLevelLId);
	addMeter (STR16 ("InLevelR"), kInLevelRId);
	addMeter (STR16 ("TrafoLevelL"), kTrafoLevelLId);
	addMeter (STR16 ("TrafoLevelR"), kTrafoLevelRId);
	addList (STR16 ("Group"), kGroupId,
	         {STR16 ("group1"), STR16 ("group2"), STR16 ("group3"), STR16 ("group4")});
	addList (STR16 ("BypGroup"), kBypGroupId, {STR16 ("active"), STR16 ("bypass group")});

	std::fill (std::begin (inputPolar), std::end (inputPolar), 0.f);
	std::fill (std::begin (trafoPolar), std::end (trafoPolar), 0.f);

	return kResultOk;
}

//------------------------------------------------------------------------
tresult PLUGIN_API AGainController::terminate ()
{
	return EditControllerEx1::terminate ();
}

//------------------------------------------------------------------------
tresult PLUGIN_API AGainController::setComponentState (IBStream* state)
{
	if (!state)
		return kResultFalse;

	IBStreamer streamer (state, kLittleEndian);

	// Each field takes effect as soon as it is read; a short stream keeps what came before.
	static const ParamID floatIdsBeforeBypass[] = {kWidenId, kFreqId, kColorId, kFocusId};
	static const ParamID floatIdsAfterBypass[] = {kDynamicId, kCheckMonoId, kModeId, kSizeId};

	float value = 0.f;
	for (auto id : floatIdsBeforeBypass)
	{
		if (!streamer.readFloat (value))
			return kResultFalse;
		setParamNormalized (id, value);
	}

	int32 bypass = 0;
	if (!streamer.readInt32 (bypass))
		return kResultFalse;
	setParamNormalized (kBypassId, bypass != 0 ? 1. : 0.);

	for (auto id : floatIdsAfterBypass)
	{
		if (!streamer.readFloat (value))
			return kResultFalse;
		setParamNormalized (id, value);
	}
	return kResultOk;
}

//------------------------------------------------------------------------
tresult PLUGIN_API AGainController::getState (IBStream* state)
{
	if (!state)
		return kResultFalse;

	IBStreamer streamer (state, kLittleEndian);
	if (!streamer.writeInt8 (0))
		return kResultFalse;
	if (streamer.writeRaw (messageText, sizeof (messageText)) <= 0)
		return kResultFalse;
	return kResultOk;
}

//------------------------------------------------------------------------
tresult PLUGIN_API AGainController::setState (IBStream* state)
{
	if (!state)
		return kResultFalse;

	IBStreamer streamer (state, kLittleEndian);
	int8 byteOrder = 0;
	if (!streamer.readInt8 (byteOrder))
		return kResultFalse;

	// A short read replaces only the start of the field.
	if (streamer.readRaw (messageText, sizeof (messageText)) <= 0)
		return kResultFalse;

	if (byteOrder != 0)
	{
		for (auto& unit : messageText)
			unit = static_cast<TChar> (((unit & 0xFF) << 8) | ((unit >> 8) & 0xFF));
	}

	std::string text;
	if (!messageTextTo8 (messageText, kCP_Utf8, text))
		text.clear ();
	for (auto* messageController : uiMessageControllers)
	{
		if (messageController->boundTextEdit)
			messageController->boundTextEdit->setText (VSTGUI::UTF8String (text));
	}
	return kResultOk;
}

//------------------------------------------------------------------------
tresult PLUGIN_API AGainController::notify (IMessage* message)
{
	if (!message)
		return kInvalidArgument;
	// As the base passes a "TextMessage" on, except that malformed text arrives empty.
	std::string text;
	if (textMessageText (*message, text))
		return receiveText (text.c_str ());
	return kResultFalse;
}

//------------------------------------------------------------------------
tresult AGainController::receiveText (const char8* text)
{
	if (text)
		fprintf (stderr, "[AGainController] received: %s\n", text);
	return kResultOk;
}

//------------------------------------------------------------------------
tresult PLUGIN_API AGainController::getMidiControllerAssignment (int32 busIndex, int16 /*channel*/,
                                                                 CtrlNumber midiControllerNumber,
                                                                 ParamID& id)
{
	if (busIndex == 0 && midiControllerNumber == kCtrlVolume)
	{
		id = kWidenId;
		return kResultTrue;
	}
	return kResultFalse;
}

//------------------------------------------------------------------------
tresult PLUGIN_API AGainController::getParamStringByValue (ParamID tag, ParamValue valueNormalized,
                                                           String128 string)
{
	// No parameter holds a value outside 0..1, and only such values have a text: the list
	// parameters index their entries with it.
	if (!string || !std::isfinite (valueNormalized))
		return kResultFalse;
	const ParamValue held = std::min (1., std::max (0., valueNormalized));
	return EditControllerEx1::getParamStringByValue (tag, held, string);
}

//------------------------------------------------------------------------
tresult PLUGIN_API AGainController::getParamValueByString (ParamID tag, TChar* string,
                                                           ParamValue& valueNormalized)
{
	// Malformed UTF-16 would throw out of the SDK's conversion; a text that reads as no
	// finite number gives no value.
	if (!string || !isWellFormedUtf16 (string, strlen16 (string)))
		return kResultFalse;
	ParamValue value = 0.;
	const tresult result = EditControllerEx1::getParamValueByString (tag, string, value);
	if (result != kResultTrue || !std::isfinite (value))
		return kResultFalse;
	valueNormalized = value;
	return result;
}

//------------------------------------------------------------------------
tresult PLUGIN_API AGainController::setParamNormalized (ParamID tag, ParamValue value)
{
	// The parameter objects clamp only values they can compare: a non-finite value is not taken.
	if (!std::isfinite (value))
		return kResultFalse;
	return EditControllerEx1::setParamNormalized (tag, value);
}

//------------------------------------------------------------------------
void AGainController::storeMessageText (const TChar* text)
{
	// At most 127 units and a terminating zero; the units behind it stay as they were.
	String (text).copyTo16 (messageText, 0, 127);
}

//------------------------------------------------------------------------
void AGainController::removeMessageController (UIMessageController* controller)
{
	auto it = std::find (uiMessageControllers.begin (), uiMessageControllers.end (), controller);
	if (it != uiMessageControllers.end ())
		uiMessageControllers.erase (it);
}

//------------------------------------------------------------------------
VSTGUI::IController* AGainController::createSubController (UTF8StringPtr name,
                                                           const IUIDescription* /*description*/,
                                                           VST3Editor* /*editor*/)
{
	if (name == nullptr || std::strcmp (name, "MessageController") != 0)
		return nullptr;

	auto* controller = new UIMessageController (this);
	uiMessageControllers.push_back (controller);
	return controller;
}

} // namespace Vst
} // namespace Steinberg
