// AGain: the per-block processing road and the calls into the spatial kernels.

#include "processor/again.h"

#include "entry/ids.h"
#include "kernels/spatialkernel.h"
#include "kernels/spatialrecovery.h"
#include "processor/blockchannels.h"
#include "processor/normalisedvalue.h"

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <cmath>
#include <cstring>

namespace Steinberg
{
namespace Vst
{

namespace
{

constexpr ParamID kMeterIds[4] = {kInLevelLId, kInLevelRId, kTrafoLevelLId, kTrafoLevelRId};

// Replaces every non-finite sample of the first numSamples with silence.
template <typename Sample>
void silenceNonFinite (Sample* samples, int32 numSamples)
{
	for (int32 i = 0; i < numSamples; ++i)
	{
		if (!std::isfinite (samples[i]))
			samples[i] = 0;
	}
}

// What the kernels measure for a block of silence, and what a bypassed block reports.
constexpr float kSilentMeters[4] = {0.f, 0.5f, 0.f, 0.5f};
constexpr float kBypassedMeters[4] = {0.f, 0.f, 0.f, 0.f};

} // namespace

//------------------------------------------------------------------------
tresult PLUGIN_API AGain::process (ProcessData& data)
{
	// Without a known sample size there is no telling how far a channel reaches: the block
	// is refused before anything of it is read.
	const size_t sampleBytes = bytesPerSample (data.symbolicSampleSize);
	if (sampleBytes == 0)
		return kInvalidArgument;

	if (data.inputParameterChanges)
		applyParameterChanges (*data.inputParameterChanges);

	if (data.numInputs <= 0 || data.numOutputs <= 0 || !data.inputs || !data.outputs)
		return kResultOk;

	AudioBusBuffers& in = data.inputs[0];
	AudioBusBuffers& out = data.outputs[0];
	const BlockChannels channels (in, out, data.numSamples, sampleBytes);
	// Nowhere to write: a host's parameter flush may send channels without buffers.
	if (!channels.hasOutputBuffer ())
		return kResultOk;

	// Only the flags of the channels read count; a stray bit beyond them says nothing. A flag
	// is the host's word that its channel holds zeros: the samples are read as they are.
	const uint64 flagged = in.silenceFlags & channels.readMask ();
	const bool silentInput = flagged != 0 && flagged == channels.readMask ();

	if (bBypass || bBypGroup)
	{
		out.silenceFlags = 0;
		channels.copyThrough ();
		reportMeters (data.outputParameterChanges, kBypassedMeters);
		return kResultOk;
	}

	// Silence in and nothing left ringing from earlier blocks: the kernel would give silence
	// and measure it, so both are had without it.
	if (silentInput && ringLeft == 0)
	{
		out.silenceFlags = flagged;
		channels.clearSeparateOutputs ();
		reportMeters (data.outputParameterChanges, kSilentMeters);
		return kResultOk;
	}

	out.silenceFlags = 0;

	// The kernel forms every output sample from both of its channels (one serves as both
	// when the block is mono). Without a buffer for one of them there is no image to form:
	// the block goes out as silence and the kernel state waits for the next.
	const int32 kernelChannels = channels.numRead () < 2 ? channels.numRead () : 2;
	if (kernelChannels == 0 || !channels.hasBuffers (kernelChannels))
	{
		out.silenceFlags = channels.writeMask ();
		channels.clearOutputs (0);
		return kResultOk;
	}
	float meters[4] = {0.f, 0.f, 0.f, 0.f};
	if (data.symbolicSampleSize == kSample32)
		processSpatial32 (meters, in.channelBuffers32, out.channelBuffers32, channels.numRead (),
		                  data.numSamples);
	else
		processSpatial64 (meters, in.channelBuffers64, out.channelBuffers64, channels.numRead (),
		                  data.numSamples);
	if (!spatialBlockStayedFinite (kernel, meters))
		recoverFromNonFiniteBlock (data, kernelChannels, meters);
	channels.clearOutputs (kernelChannels);
	noteRing (silentInput, data.numSamples);

	reportMeters (data.outputParameterChanges, meters);
	return kResultOk;
}

//------------------------------------------------------------------------
void AGain::noteRing (bool silentInput, int32 numSamples)
{
	if (!silentInput)
		ringLeft = tailSamples;
	else if (numSamples > 0)
		ringLeft -= static_cast<uint32> (numSamples) < ringLeft ? static_cast<uint32> (numSamples)
		                                                        : ringLeft;
}

//------------------------------------------------------------------------
void AGain::applyParameterChanges (IParameterChanges& changes)
{
	const int32 count = changes.getParameterCount ();
	for (int32 index = 0; index < count; ++index)
	{
		IParamValueQueue* queue = changes.getParameterData (index);
		if (!queue)
			continue;
		const int32 numPoints = queue->getPointCount ();
		const ParamID id = queue->getParameterId ();
		if (numPoints <= 0)
			continue;
		// Only the last point counts: a value holds for the whole block.
		int32 sampleOffset = 0;
		ParamValue value = 0.;
		if (queue->getPoint (numPoints - 1, sampleOffset, value) == kResultTrue)
			applyParameterValue (id, value);
	}
}

//------------------------------------------------------------------------
void AGain::applyParameterValue (ParamID id, ParamValue value)
{
	// NaN, infinities and values beyond a float are not taken; the rest are held to 0..1.
	float normalised = 0.f;
	if (!takeNormalisedValue (value, normalised))
		return;
	switch (id)
	{
		case kWidenId:
			fWiden = normalised;
			break;
		case kFreqId:
			fFreq = normalised;
			break;
		case kColorId:
			fColor = normalised;
			break;
		case kFocusId:
			fFocus = normalised;
			break;
		// The host bypass is judged on the value as sent; holding it to 0..1 changes nothing.
		case kBypassId:
			bBypass = value > 0.5;
			break;
		case kDynamicId:
			fDynamic = normalised;
			break;
		case kCheckMonoId:
			fCheckMono = normalised;
			break;
		case kModeId:
			fMode = normalised;
			break;
		// The group bypass is judged on the single-precision value.
		case kBypGroupId:
			bBypGroup = normalised > 0.5f;
			break;
		case kSizeId:
			fSize = normalised;
			break;
		default:
			break;
	}
}

//------------------------------------------------------------------------
void AGain::reportMeters (IParameterChanges* outputChanges, const float meters[4])
{
	if (outputChanges)
	{
		for (int32 k = 0; k < 4; ++k)
		{
			// Unordered (NaN on either side) counts as unchanged.
			if (!(meters[k] < sentMeterValues[k] || meters[k] > sentMeterValues[k]))
				continue;
			int32 queueIndex = 0;
			if (IParamValueQueue* queue =
			        outputChanges->addParameterData (kMeterIds[k], queueIndex))
			{
				int32 pointIndex = 0;
				queue->addPoint (0, static_cast<ParamValue> (meters[k]), pointIndex);
			}
		}
	}
	// Remembered even when nothing could be sent: an unsent value is not retried.
	for (int32 k = 0; k < 4; ++k)
		sentMeterValues[k] = meters[k];
}

//------------------------------------------------------------------------
void AGain::recoverFromNonFiniteBlock (ProcessData& data, int32 numWritten, float meters[4])
{
	// The next block starts from the state of a new processor, so finite input
	// gives finite output again.
	resetSpatialState (kernel);

	// This block keeps what it computed before the bad sample; nothing non-finite leaves it.
	AudioBusBuffers& out = data.outputs[0];
	for (int32 i = 0; i < numWritten; ++i)
	{
		if (data.symbolicSampleSize == kSample32)
			silenceNonFinite (out.channelBuffers32[i], data.numSamples);
		else
			silenceNonFinite (out.channelBuffers64[i], data.numSamples);
	}
	for (int32 k = 0; k < 4; ++k)
	{
		if (!std::isfinite (meters[k]))
			meters[k] = kSilentMeters[k];
		meterValues[k] = meters[k];
	}
}

//------------------------------------------------------------------------
SpatialParams AGain::spatialParams () const
{
	SpatialParams params;
	params.widen = fWiden;
	params.freq = fFreq;
	params.color = fColor;
	params.focus = fFocus;
	params.dynamic = fDynamic;
	params.checkMono = fCheckMono;
	params.mode = fMode;
	params.rateScale = rateScale;
	params.lengthScale = lengthScale;
	return params;
}

//------------------------------------------------------------------------
template <typename Sample>
float* AGain::runSpatialKernel (float* meterOut, Sample** inputs, Sample** outputs,
                                int32 numChannels, int32 numSamples)
{
	processSpatialBlock (kernel, antiDenormal, spatialParams (), meterValues, inputs, outputs,
	                     numChannels, numSamples);
	std::memcpy (meterOut, meterValues, sizeof (meterValues));
	return meterOut;
}

//------------------------------------------------------------------------
float* AGain::processSpatial32 (float* meterOut, Sample32** inputs, Sample32** outputs,
                                int32 numChannels, int32 numSamples)
{
	return runSpatialKernel (meterOut, inputs, outputs, numChannels, numSamples);
}

//------------------------------------------------------------------------
float* AGain::processSpatial64 (float* meterOut, Sample64** inputs, Sample64** outputs,
                                int32 numChannels, int32 numSamples)
{
	return runSpatialKernel (meterOut, inputs, outputs, numChannels, numSamples);
}

} // namespace Vst
} // namespace Steinberg
