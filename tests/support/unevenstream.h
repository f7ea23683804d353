// A state stream that behaves as real hosts' streams may: it delivers or takes only a
// few bytes per call, fails after some bytes (scribbling into the reader's buffer as
// it does), or takes only so many bytes in all. With the table of such behaviours
// that the state stream tests of the processor and the controller share.
#pragma once

#include "pluginterfaces/base/funknownimpl.h"
#include "pluginterfaces/base/ibstream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace Vastor
{
namespace Test
{

class UnevenStream : public Steinberg::U::Implements<Steinberg::U::Directly<Steinberg::IBStream>>
{
public:
	using int32 = Steinberg::int32;
	using int64 = Steinberg::int64;
	using tresult = Steinberg::tresult;

	static constexpr size_t kNever = SIZE_MAX;

	explicit UnevenStream (std::vector<uint8_t> initial = {})
	: bytes (std::move (initial))
	{
	}

	std::vector<uint8_t> bytes;
	size_t cursor{0};
	size_t chunk{kNever};     // at most this many bytes per read or write call
	size_t failAfter{kNever}; // a read or write that reaches past this byte fails
	size_t takeLimit{kNever}; // writes take no more than this many bytes in all
	int32 calls{0};

	tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
	{
		++calls;
		const size_t asked = numBytes > 0 ? static_cast<size_t> (numBytes) : 0;
		if (failAfter != kNever && cursor + asked > failAfter)
		{
			// A failing stream that still claims the bytes and leaves rubbish behind.
			static const char garbage[] = "Garbage";
			for (size_t i = 0; i < asked; ++i)
				static_cast<uint8_t*> (buffer)[i] = static_cast<uint8_t> (garbage[i % 7]);
			if (numBytesRead)
				*numBytesRead = numBytes;
			return Steinberg::kResultFalse;
		}
		const size_t left = bytes.size () > cursor ? bytes.size () - cursor : 0;
		const size_t count = std::min ({asked, left, chunk});
		if (count)
			std::memcpy (buffer, bytes.data () + cursor, count);
		cursor += count;
		if (numBytesRead)
			*numBytesRead = static_cast<int32> (count);
		return Steinberg::kResultOk;
	}

	tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
	{
		++calls;
		const size_t offered = numBytes > 0 ? static_cast<size_t> (numBytes) : 0;
		if (failAfter != kNever && cursor + offered > failAfter)
		{
			if (numBytesWritten)
				*numBytesWritten = 0;
			return Steinberg::kResultFalse;
		}
		const size_t room = takeLimit > cursor ? takeLimit - cursor : 0;
		const size_t count = std::min ({offered, room, chunk});
		if (bytes.size () < cursor + count)
			bytes.resize (cursor + count);
		if (count)
			std::memcpy (bytes.data () + cursor, buffer, count);
		cursor += count;
		if (numBytesWritten)
			*numBytesWritten = static_cast<int32> (count);
		// A sloppy stream: it answers "ok" also when it took less, even nothing.
		return Steinberg::kResultOk;
	}

	tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
	{
		const int64 base = mode == kIBSeekSet   ? 0
		                   : mode == kIBSeekCur ? int64 (cursor)
		                                        : int64 (bytes.size ());
		if (base + pos < 0)
			return Steinberg::kInvalidArgument;
		cursor = static_cast<size_t> (base + pos);
		if (result)
			*result = int64 (cursor);
		return Steinberg::kResultOk;
	}

	tresult PLUGIN_API tell (int64* pos) override
	{
		if (!pos)
			return Steinberg::kInvalidArgument;
		*pos = int64 (cursor);
		return Steinberg::kResultOk;
	}
};

// One way a stream behaves, for a state of stateSize bytes.
struct StreamBehaviour
{
	std::string name;
	size_t chunk{UnevenStream::kNever};
	size_t failAfter{UnevenStream::kNever};
	size_t takeLimit{UnevenStream::kNever};
	bool readsWhole{true};  // a state read through it arrives whole
	bool writesWhole{true}; // a state written into it is taken whole

	void applyTo (UnevenStream& stream) const
	{
		stream.chunk = chunk;
		stream.failAfter = failAfter;
		stream.takeLimit = takeLimit;
	}
};

// Short calls that still move every byte, failures early, in the middle and at the last
// byte, and writes that stop short (reads are not limited by them); each says whether
// the whole state gets through either way.
inline std::vector<StreamBehaviour> streamBehaviours (size_t stateSize)
{
	const size_t never = UnevenStream::kNever;
	return {
	    {"all at once", never, never, never, true, true},
	    {"1 byte per call", 1, never, never, true, true},
	    {"3 bytes per call", 3, never, never, true, true},
	    {"fails at once", never, 0, never, false, false},
	    {"fails after 1 byte", never, 1, never, false, false},
	    {"fails after 4 bytes", never, 4, never, false, false},
	    {"fails after 17 bytes", never, 17, never, false, false},
	    {"fails one byte short", 3, stateSize - 1, never, false, false},
	    {"fails right after the state", never, stateSize, never, true, true},
	    {"takes nothing", never, never, 0, true, false},
	    {"takes 10 bytes", never, never, 10, true, false},
	    {"takes all but one byte", 1, never, stateSize - 1, true, false},
	    {"takes exactly the state", 3, never, stateSize, true, true},
	};
}

} // namespace Test
} // namespace Vastor
