// AGainController: construction, parameter list, state streams, messages,
// MIDI mapping and the message sub-controller list.

#include "controller/againcontroller.h"

#include "controller/groupbypass.h"
#include "controller/messagetext.h"
#include "controller/textvalueparameters.h"
#include "controller/valuetext.h"
#include "editor/againuimessagecontroller.h"
#include "entry/ids.h"
#include "entry/processorstate.h"
#include "entry/streambytes.h"
#include "entry/utf16text.h"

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
	    [this] (const TChar* title, ParamID id, const TChar* unit, ParamValue defaultPlain)
	{
		auto* parameter =
		    new TextRangeParameter (title, id, unit, 0., 100., defaultPlain, 0,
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
	// Switches and meters show their normalised value.
	auto addNormalised = [this] (const TChar* title, ParamID id, int32 stepCount, int32 flags)
	{
		parameters.addParameter (new TextNormalisedParameter (title, id, nullptr, 0., stepCount,
		                                                      flags, kRootUnitId, nullptr));
	};

	// Every default is the processor's initial value: a host that shows the defaults of a
	// new instance shows what it sounds like, and a reset to default restores that sound.
	addRange (STR16 ("Widen"), kWidenId, STR16 ("%"), 20.);
	addRange (STR16 ("Freq   "), kFreqId, STR16 ("%"), 20.);
	addRange (STR16 ("Color"), kColorId, STR16 ("%"), 20.);
	addRange (STR16 ("Focus"), kFocusId, STR16 ("%"), 0.);
	addNormalised (STR16 ("Bypass"), kBypassId, 1,
	               ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass);
	addRange (STR16 ("Dynamic"), kDynamicId, STR16 (""), 0.);
	addRange (STR16 ("CheckMono"), kCheckMonoId, STR16 (""), 0.);
	addList (STR16 ("Mode"), kModeId,
	         {STR16 ("M->S Spread1"), STR16 ("M->S Phase"), STR16 ("M->S EQ"),
	          STR16 ("M->S Pan Above"), STR16 ("M->S Pan Below"), STR16 ("M->S Delay"),
	          STR16 ("M->S Ambient"), STR16 ("S->S Mid/Side"), STR16 ("S->S Delay"),
	          STR16 ("S->S Ambient"), STR16 ("S->S Phase")});
	addRange (STR16 ("Size"), kSizeId, STR16 (""), 50.);
	addNormalised (STR16 ("InLevelL"), kInLevelLId, 0, ParameterInfo::kIsReadOnly);
	addNormalised (STR16 ("InLevelR"), kInLevelRId, 0, ParameterInfo::kIsReadOnly);
	addNormalised (STR16 ("TrafoLevelL"), kTrafoLevelLId, 0, ParameterInfo::kIsReadOnly);
	addNormalised (STR16 ("TrafoLevelR"), kTrafoLevelRId, 0, ParameterInfo::kIsReadOnly);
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

	// The whole state is read before any parameter changes: a stream that ends or fails
	// early changes nothing.
	ProcessorState fields;
	if (!fields.read (*state))
		return kResultFalse;

	setParamNormalized (kWidenId, fields.widen);
	setParamNormalized (kFreqId, fields.freq);
	setParamNormalized (kColorId, fields.color);
	setParamNormalized (kFocusId, fields.focus);
	setParamNormalized (kBypassId, fields.bypass != 0 ? 1. : 0.);
	setParamNormalized (kDynamicId, fields.dynamic);
	setParamNormalized (kCheckMonoId, fields.checkMono);
	setParamNormalized (kModeId, fields.mode);
	setParamNormalized (kSizeId, fields.size);
	return kResultOk;
}

//------------------------------------------------------------------------
tresult PLUGIN_API AGainController::getState (IBStream* state)
{
	if (!state)
		return kResultFalse;

	// The byte order (0: little-endian units) and all 128 units of the field; only a
	// stream that took every byte holds the state.
	uint8_t bytes[1 + sizeof (messageText)];
	bytes[0] = 0;
	for (size_t i = 0; i < 128; ++i)
	{
		bytes[1 + 2 * i] = static_cast<uint8_t> (messageText[i] & 0xFF);
		bytes[2 + 2 * i] = static_cast<uint8_t> ((messageText[i] >> 8) & 0xFF);
	}
	return writeStreamBytes (*state, bytes, sizeof (bytes)) ? kResultOk : kResultFalse;
}

//------------------------------------------------------------------------
tresult PLUGIN_API AGainController::setState (IBStream* state)
{
	if (!state)
		return kResultFalse;

	// Everything is read before the text changes; a stream that fails, or that ends
	// before the byte order or the first text byte, changes nothing.
	int8 byteOrder = 0;
	int32 got = 0;
	if (readStreamBytes (*state, &byteOrder, 1, got) != StreamRead::kComplete)
		return kResultFalse;
	uint8_t textBytes[sizeof (messageText)];
	if (readStreamBytes (*state, textBytes, sizeof (textBytes), got) == StreamRead::kFailed ||
	    got == 0)
		return kResultFalse;

	// A text that ends early replaces only the start of the field. The units are read in
	// the stream's byte order; with a byte order other than 0 the old units that stay are
	// swapped as well.
	String128 text;
	std::memcpy (text, messageText, sizeof (text));
	std::memcpy (text, textBytes, static_cast<size_t> (got));
	for (auto& unit : text)
	{
		const auto bytes = reinterpret_cast<const uint8_t*> (&unit);
		unit = byteOrder == 0 ? static_cast<TChar> (bytes[0] | (bytes[1] << 8))
		                      : static_cast<TChar> ((bytes[0] << 8) | bytes[1]);
	}
	std::memcpy (messageText, text, sizeof (text));

	std::string text8;
	if (!messageTextTo8 (messageText, kCP_Utf8, text8))
		text8.clear ();
	for (auto* messageController : uiMessageControllers)
	{
		if (messageController->boundTextEdit)
			messageController->boundTextEdit->setText (VSTGUI::UTF8String (text8));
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
	// The host's text is read only up to 128 units, terminated or not. Malformed UTF-16
	// gives no value; the parameters read only their own display form, within 0..1.
	if (!string)
		return kResultFalse;
	BoundedText text;
	copyBoundedText (string, text);
	if (!isWellFormedUtf16 (text, strlen16 (text)))
		return kResultFalse;
	ParamValue value = 0.;
	const tresult result = EditControllerEx1::getParamValueByString (tag, text, value);
	if (result != kResultTrue || !(value >= 0. && value <= 1.))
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
	const tresult result = EditControllerEx1::setParamNormalized (tag, value);
	// Whoever sets Group Bypass (the host's automation, a control surface, the window) sets
	// the current group's value, so that no open window takes it back.
	if (tag == kBypGroupId && result == kResultTrue)
	{
		const int32 group = groupIndex (getParamNormalized (kGroupId));
		if (group >= 0)
			groupBypass[group] = static_cast<float> (getParamNormalized (kBypGroupId));
	}
	return result;
}

//------------------------------------------------------------------------
void AGainController::storeMessageText (const TChar* text)
{
	// At most 127 units and a terminating zero; the units behind it stay as they were. A cut
	// that would keep the first half of a surrogate pair keeps 126 units, so the stored text
	// stays well-formed.
	String (text).copyTo16 (messageText, 0, 127);
	const TChar last = messageText[126];
	if (messageTextLength (messageText) == 127 && last >= 0xD800 && last <= 0xDBFF)
		messageText[126] = 0;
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
