// AGain: construction, buses, sample sizes, processing set-up and activation.

#include "processor/again.h"

#include "entry/ids.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <limits>

namespace Steinberg
{
namespace Vst
{

namespace
{

constexpr float kReferenceRate = 44100.f;
constexpr double kLowestRate = 1.;

} // namespace

//------------------------------------------------------------------------
AGain::AGain ()
{
	// Every field starts at its in-class value; the controller class names the partner.
	setControllerClass (ControllerUID);
	lastRate = kReferenceRate;
	AGain::updateSampleRate ();
}

//------------------------------------------------------------------------
FUnknown* AGain::createInstance (void* /*context*/)
{
	return static_cast<IAudioProcessor*> (new AGain ());
}

//------------------------------------------------------------------------
tresult PLUGIN_API AGain::initialize (FUnknown* context)
{
	const tresult result = AudioEffect::initialize (context);
	if (result != kResultOk)
		return result;

	addAudioInput (STR16 ("Stereo In"), SpeakerArr::kStereo, kMain, BusInfo::kDefaultActive);
	addAudioOutput (STR16 ("Stereo Out"), SpeakerArr::kStereo, kMain, BusInfo::kDefaultActive);
	addEventInput (STR16 ("Event In"), 1, kMain, BusInfo::kDefaultActive);

	for (auto& value : meterValues)
		value = 0.f;
	return kResultOk;
}

//------------------------------------------------------------------------
tresult PLUGIN_API AGain::terminate ()
{
	return AudioEffect::terminate ();
}

//------------------------------------------------------------------------
tresult PLUGIN_API AGain::setBusArrangements (SpeakerArrangement* inputs, int32 numIns,
                                              SpeakerArrangement* outputs, int32 numOuts)
{
	if (numIns != 1 || numOuts != 1 || !inputs || !outputs)
		return kResultFalse;

	AudioBus* inBus = getAudioInput (0);
	AudioBus* outBus = getAudioOutput (0);
	if (!inBus || !outBus)
		return kResultFalse; // not initialised: there is no bus to arrange

	const int32 inChannels = SpeakerArr::getChannelCount (inputs[0]);
	const int32 outChannels = SpeakerArr::getChannelCount (outputs[0]);

	if (inChannels == 1 && outChannels == 1)
	{
		if (inBus->getArrangement () == inputs[0])
			return kResultOk;
		// Mono: both sides take the input's arrangement.
		inBus->setArrangement (inputs[0]);
		inBus->setName (u"Mono In");
		outBus->setArrangement (inputs[0]);
		outBus->setName (u"Mono Out");
		return kResultOk;
	}

	if (inChannels == 2 && outChannels == 2)
	{
		inBus->setArrangement (inputs[0]);
		inBus->setName (u"Stereo In");
		outBus->setArrangement (outputs[0]);
		outBus->setName (u"Stereo Out");
		return kResultTrue;
	}

	// Anything else is refused, and the processor falls back to stereo on both sides.
	if (inBus->getArrangement () != SpeakerArr::kStereo)
	{
		inBus->setArrangement (SpeakerArr::kStereo);
		inBus->setName (u"Stereo In");
		outBus->setArrangement (SpeakerArr::kStereo);
		outBus->setName (u"Stereo Out");
	}
	return kResultFalse;
}

//------------------------------------------------------------------------
tresult PLUGIN_API AGain::canProcessSampleSize (int32 symbolicSampleSize)
{
	if (symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64)
		return kResultTrue;
	return kResultFalse;
}

//------------------------------------------------------------------------
tresult PLUGIN_API AGain::setupProcessing (ProcessSetup& setup)
{
	// The kernels scale their frequencies and delay lengths by the rate, held as a float:
	// a rate below 1 Hz, beyond a float's range or no number at all leaves nothing sound to
	// scale by. Such a set-up is refused whole, and the previous one stays.
	if (!(setup.sampleRate >= kLowestRate &&
	      setup.sampleRate <= static_cast<double> (std::numeric_limits<float>::max ())))
		return kInvalidArgument;
	return AudioEffect::setupProcessing (setup);
}

//------------------------------------------------------------------------
tresult PLUGIN_API AGain::setActive (TBool state)
{
	// Without a connected peer nothing is sent; activation goes on regardless.
	sendTextMessage (state ? "AGain::setActive (true)" : "AGain::setActive (false)");

	for (auto& value : sentMeterValues)
		value = 0.f;

	const float rate = static_cast<float> (processSetup.sampleRate);
	if (rate != lastRate)
	{
		lastRate = rate;
		updateSampleRate ();
	}
	return AudioEffect::setActive (state);
}

//------------------------------------------------------------------------
void AGain::updateSampleRate ()
{
	rateScale = kReferenceRate / lastRate;
	lengthScale = 1.f / rateScale;
}

} // namespace Vst
} // namespace Steinberg
