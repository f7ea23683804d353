// AGain: the per-block processing road and the calls into the spatial kernels.

#include "processor/again.h"

#include "entry/ids.h"
#include "kernels/spatialkernel.h"
#include "kernels/spatialrecovery.h"

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace Steinberg
{
namespace Vst
{

namespace
{

constexpr ParamID kMeterIds[4] = {kInLevelLId, kInLevelRId, kTrafoLevelLId, kTrafoLevelRId};

// Bytes in one channel of a block; nothing for an empty or negative sample count.
size_t channelBytes (int32 numSamples, int32 symbolicSampleSize)
{
	if (numSamples <= 0)
		return 0;
	const size_t sampleBytes =
	    symbolicSampleSize == kSample32 ? sizeof (Sample32) : sizeof (Sample64);
	return static_cast<size_t> (numSamples) * sampleBytes;
}

// True when the bus has its channel array and a buffer for each of its first numChannels
// channels. A host's parameter flush may send channels without buffers.
bool hasChannelBuffers (const AudioBusBuffers& bus, int32 numChannels)
{
	if (!bus.channelBuffers32)
		return false;
	for (int32 i = 0; i < numChannels; ++i)
	{
		if (!bus.channelBuffers32[i])
			return false;
	}
	return true;
}

// A parameter value that a float field can hold: finite, and finite as a float.
bool fitsFloatField (ParamValue value)
{
	return std::fabs (value) <= static_cast<ParamValue> (std::numeric_limits<float>::max ());
}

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

// What the kernels measure for a block of silence.
constexpr float kSilentMeters[4] = {0.f, 0.5f, 0.f, 0.5f};

} // namespace

//------------------------------------------------------------------------
tresult PLUGIN_API AGain::process (ProcessData& data)
{
	if (data.inputParameterChanges)
		applyParameterChanges (*data.inputParameterChanges);

	if (data.numInputs <= 0 || data.numOutputs <= 0 || !data.inputs || !data.outputs)
		return kResultOk;

	AudioBusBuffers& in = data.inputs[0];
	AudioBusBuffers& out = data.outputs[0];
	const int32 numChannels = in.numChannels;
	// A bus without channels, or without buffers for them, carries nothing to process.
	if (numChannels <= 0 || !hasChannelBuffers (in, numChannels) ||
	    !hasChannelBuffers (out, numChannels))
		return kResultOk;

	// The block's own sample size sets both the width of a channel and the kernel.
	const size_t bytes = channelBytes (data.numSamples, data.symbolicSampleSize);
	// channelBuffers32 and channelBuffers64 share storage; compare and copy them as bytes.
	void** inChannels = reinterpret_cast<void**> (in.channelBuffers32);
	void** outChannels = reinterpret_cast<void**> (out.channelBuffers32);

	if (in.silenceFlags != 0)
	{
		out.silenceFlags = in.silenceFlags;
		for (int32 i = 0; i < numChannels; ++i)
		{
			if (outChannels[i] != inChannels[i])
				std::memset (outChannels[i], 0, bytes);
		}
		return kResultOk;
	}

	out.silenceFlags = 0;

	float meters[4] = {0.f, 0.f, 0.f, 0.f};
	if (bBypass || bBypGroup)
	{
		for (int32 i = 0; i < numChannels; ++i)
		{
			if (outChannels[i] != inChannels[i])
				std::memcpy (outChannels[i], inChannels[i], bytes);
		}
	}
	else
	{
		if (data.symbolicSampleSize == kSample32)
			processSpatial32 (meters, in.channelBuffers32, out.channelBuffers32, numChannels,
			                  data.numSamples);
		else
			processSpatial64 (meters, in.channelBuffers64, out.channelBuffers64, numChannels,
			                  data.numSamples);
		if (!spatialBlockStayedFinite (kernel, meters))
			recoverFromNonFiniteBlock (data, meters);
	}

	reportMeters (data.outputParameterChanges, meters);
	return kResultOk;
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
	// A value that is no number, or none a float field can hold, is not taken.
	if (!fitsFloatField (value))
		return;
	switch (id)
	{
		case kWidenId:
			fWiden = static_cast<float> (value);
			break;
		case kFreqId:
			fFreq = static_cast<float> (value);
			break;
		case kColorId:
			fColor = static_cast<float> (value);
			break;
		case kFocusId:
			fFocus = static_cast<float> (value);
			break;
		case kBypassId:
			bBypass = value > 0.5;
			break;
		case kDynamicId:
			fDynamic = static_cast<float> (value);
			break;
		case kCheckMonoId:
			fCheckMono = static_cast<float> (value);
			break;
		case kModeId:
			fMode = static_cast<float> (value);
			break;
		// The group bypass is judged on the single-precision value.
		case kBypGroupId:
			bBypGroup = static_cast<float> (value) > 0.5f;
			break;
		case kSizeId:
			fSize = static_cast<float> (value);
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
void AGain::recoverFromNonFiniteBlock (ProcessData& data, float meters[4])
{
	// The next block starts from the state of a new processor, so finite input
	// gives finite output again.
	resetSpatialState (kernel);

	// This block keeps what it computed before the bad sample; nothing non-finite leaves it.
	AudioBusBuffers& out = data.outputs[0];
	const int32 written = data.inputs[0].numChannels < 2 ? 1 : 2;
	for (int32 i = 0; i < written; ++i)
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
float* AGain::processSpatial32 (float* meterOut, Sample32** inputs, Sample32** outputs,
                                int32 numChannels, int32 numSamples)
{
	processSpatialBlock (kernel, antiDenormal, spatialParams (), meterValues, inputs, outputs,
	                     numChannels, numSamples);
	std::memcpy (meterOut, meterValues, sizeof (meterValues));
	return meterOut;
}

//------------------------------------------------------------------------
float* AGain::processSpatial64 (float* meterOut, Sample64** inputs, Sample64** outputs,
                                int32 numChannels, int32 numSamples)
{
	processSpatialBlock (kernel, antiDenormal, spatialParams (), meterValues, inputs, outputs,
	                     numChannels, numSamples);
	std::memcpy (meterOut, meterValues, sizeof (meterValues));
	return meterOut;
}

} // namespace Vst
} // namespace Steinberg
