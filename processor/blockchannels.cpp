// The channels of one block's buses: counts, clears and copies.

#include "processor/blockchannels.h"

#include <cstring>

namespace Steinberg
{
namespace Vst
{

namespace
{

// The channels a bus hands over: none without its channel array.
int32 channelCount (const AudioBusBuffers& bus)
{
	return bus.channelBuffers32 && bus.numChannels > 0 ? bus.numChannels : 0;
}

uint64 maskOf (int32 numChannels)
{
	if (numChannels >= 64)
		return ~uint64 (0);
	return (uint64 (1) << numChannels) - 1;
}

} // namespace

//------------------------------------------------------------------------
size_t bytesPerSample (int32 symbolicSampleSize)
{
	switch (symbolicSampleSize)
	{
		case kSample32:
			return sizeof (Sample32);
		case kSample64:
			return sizeof (Sample64);
		default:
			return 0;
	}
}

//------------------------------------------------------------------------
BlockChannels::BlockChannels (const AudioBusBuffers& in, const AudioBusBuffers& out,
                              int32 blockSamples, size_t bytesOfSample)
// channelBuffers32 and channelBuffers64 share storage; the channels are moved as bytes.
: inputs (reinterpret_cast<void* const*> (in.channelBuffers32))
, outputs (reinterpret_cast<void* const*> (out.channelBuffers32))
, readCount (channelCount (in) < channelCount (out) ? channelCount (in) : channelCount (out))
, writeCount (channelCount (out))
, sampleBytes (bytesOfSample)
, channelBytes (blockSamples > 0 ? static_cast<size_t> (blockSamples) * bytesOfSample : 0)
, numSamples (blockSamples)
{
}

//------------------------------------------------------------------------
uint64 BlockChannels::readMask () const
{
	return maskOf (readCount);
}

//------------------------------------------------------------------------
uint64 BlockChannels::writeMask () const
{
	return maskOf (writeCount);
}

//------------------------------------------------------------------------
bool BlockChannels::hasOutputBuffer () const
{
	for (int32 i = 0; i < writeCount; ++i)
	{
		if (outputs[i])
			return true;
	}
	return false;
}

//------------------------------------------------------------------------
bool BlockChannels::hasBuffers (int32 count) const
{
	if (count > readCount)
		return false;
	for (int32 i = 0; i < count; ++i)
	{
		if (!inputs[i] || !outputs[i])
			return false;
	}
	return true;
}

//------------------------------------------------------------------------
void BlockChannels::clear (int32 channel) const
{
	if (outputs[channel])
		std::memset (outputs[channel], 0, channelBytes);
}

//------------------------------------------------------------------------
void BlockChannels::clearOutputs (int32 first) const
{
	for (int32 i = first; i < writeCount; ++i)
		clear (i);
}

//------------------------------------------------------------------------
void BlockChannels::clearSeparateOutputs () const
{
	for (int32 i = 0; i < writeCount; ++i)
	{
		if (i >= readCount || outputs[i] != inputs[i])
			clear (i);
	}
}

//------------------------------------------------------------------------
template <typename Sample>
void BlockChannels::copyPairBySample () const
{
	const auto* left = static_cast<const Sample*> (inputs[0]);
	const auto* right = static_cast<const Sample*> (inputs[1]);
	auto* outLeft = static_cast<Sample*> (outputs[0]);
	auto* outRight = static_cast<Sample*> (outputs[1]);
	for (int32 i = 0; i < numSamples; ++i)
	{
		const Sample l = left[i];
		const Sample r = right[i];
		outLeft[i] = l;
		outRight[i] = r;
	}
}

//------------------------------------------------------------------------
void BlockChannels::copyThrough () const
{
	int32 first = 0;
	// An output that is the other channel's input would be overwritten before that
	// channel is read: such a pair is copied sample by sample, both read before either
	// is written.
	if (hasBuffers (2) && (outputs[0] == inputs[1] || outputs[1] == inputs[0]))
	{
		if (sampleBytes == sizeof (Sample32))
			copyPairBySample<Sample32> ();
		else
			copyPairBySample<Sample64> ();
		first = 2;
	}
	for (int32 i = first; i < readCount; ++i)
	{
		if (inputs[i] && outputs[i] && outputs[i] != inputs[i])
			std::memcpy (outputs[i], inputs[i], channelBytes);
	}
	// Silence goes last, where it cannot overwrite an input still to be copied.
	for (int32 i = first; i < readCount; ++i)
	{
		if (!inputs[i])
			clear (i);
	}
	clearOutputs (readCount);
}

} // namespace Vst
} // namespace Steinberg
