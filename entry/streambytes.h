// Moving a whole run of bytes through a host's IBStream, which may take or deliver
// fewer bytes per call than asked. Shared by the processor's and the controller's
// state streams.
#pragma once

#include "pluginterfaces/base/ibstream.h"

#include <cstdint>

namespace Steinberg
{
namespace Vst
{

// How a read of a run of bytes ended.
enum class StreamRead
{
	kComplete, // every byte asked for arrived
	kEnded,    // the stream ended first: bytesRead says how many arrived
	kFailed    // the stream reported an error (or an impossible count); nothing is to be used
};

// Reads size bytes into buffer, taking short reads until all are there or the stream
// reports its end (a read that delivers nothing) or an error. Bytes that come with an
// error are not counted.
inline StreamRead readStreamBytes (IBStream& stream, void* buffer, int32 size, int32& bytesRead)
{
	bytesRead = 0;
	auto* bytes = static_cast<uint8_t*> (buffer);
	while (bytesRead < size)
	{
		const int32 asked = size - bytesRead;
		int32 got = 0;
		if (stream.read (bytes + bytesRead, asked, &got) != kResultOk || got < 0 || got > asked)
			return StreamRead::kFailed;
		if (got == 0)
			return StreamRead::kEnded;
		bytesRead += got;
	}
	return StreamRead::kComplete;
}

// Writes size bytes, taking short writes; true only when the stream took every byte.
inline bool writeStreamBytes (IBStream& stream, const void* buffer, int32 size)
{
	int32 written = 0;
	const auto* bytes = static_cast<const uint8_t*> (buffer);
	while (written < size)
	{
		const int32 offered = size - written;
		int32 taken = 0;
		if (stream.write (const_cast<uint8_t*> (bytes + written), offered, &taken) != kResultOk ||
		    taken <= 0 || taken > offered)
			return false;
		written += taken;
	}
	return true;
}

} // namespace Vst
} // namespace Steinberg
