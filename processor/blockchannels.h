// The channels of one block's input and output bus as the processing road moves them: how
// many are read and written, and the clears and copies, which never read a pointer past
// either bus's array nor write through a null one.
#pragma once

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include <cstddef>

namespace Steinberg
{
namespace Vst
{

// Bytes of one sample of a sample size the processor knows; 0 for any other.
size_t bytesPerSample (int32 symbolicSampleSize);

class BlockChannels
{
public:
	// sampleBytes is that of a known sample size (4 or 8); no samples for numSamples <= 0.
	BlockChannels (const AudioBusBuffers& in, const AudioBusBuffers& out, int32 numSamples,
	               size_t sampleBytes);

	// Channels read and processed: the smaller channel count of the two buses.
	int32 numRead () const { return readCount; }

	// The silence-flag bits of the channels read, and of every output channel.
	uint64 readMask () const;
	uint64 writeMask () const;

	// True when at least one output channel has a buffer to write to.
	bool hasOutputBuffer () const;
	// True when each of the first count channels has a buffer on both buses.
	bool hasBuffers (int32 count) const;

	// Silence on every output channel from `first` on.
	void clearOutputs (int32 first) const;
	// Silence on every output channel but those processed in place.
	void clearSeparateOutputs () const;
	// Each channel read goes out exactly as it came in, also where the host hands the
	// buffers over crosswise; an output without an input gets silence.
	void copyThrough () const;

private:
	void clear (int32 channel) const;
	template <typename Sample>
	void copyPairBySample () const;

	void* const* inputs;
	void* const* outputs;
	int32 readCount;
	int32 writeCount;
	size_t sampleBytes;
	size_t channelBytes;
	int32 numSamples;
};

} // namespace Vst
} // namespace Steinberg
