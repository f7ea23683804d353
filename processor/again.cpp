// AGain: construction, buses, sample sizes, processing set-up and activation.

#include "processor/again.h"

#include "entry/ids.h"
#include "kernels/spatialrecovery.h"
#include "kernels/spatialtail.h"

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
	tailSamples = spatialTailSamples (processSetup.sampleRate);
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

	// One channel to one or two to two, any speakers: taken exactly as asked.
	if (inChannels == outChannels && (inChannels == 1 || inChannels == 2))
	{
		const bool mono = inChannels == 1;
		inBus->setArrangement (inputs[0]);
		inBus->setName (mono ? u"Mono In" : u"Stereo In");
		outBus->setArrangement (outputs[0]);
		outBus->setName (mono ? u"Mono Out" : u"Stereo Out");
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

	if (state)
	{
		// Every activation starts as a new instance does: nothing that blocks before it left
		// in the filters, delay lines, oscillator or meters sounds on (the host may have
		// changed the rate, or stopped in the middle of a ring). Parameters stay.
		resetSpatialState (kernel);
		antiDenormal = kAntiDenormalStart;
		for (auto& value : meterValues)
			value = 0.f;
		tailSamples = spatialTailSamples (processSetup.sampleRate);
		ringLeft = 0;
	}
	return AudioEffect::setActive (state);
}

//------------------------------------------------------------------------
uint32 PLUGIN_API AGain::getTailSamples ()
{
	return spatialTailSamples (processSetup.sampleRate);
}

//------------------------------------------------------------------------
void AGain::updateSampleRate ()
{
	rateScale = kReferenceRate / lastRate;
	lengthScale = 1.f / rateScale;
}

} // namespace Vst
} // namespace Steinberg
