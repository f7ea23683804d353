// An in-memory IBStream for tests, with an optional limit on the bytes it takes,
// and little-endian byte helpers.
#pragma once

#include "pluginterfaces/base/funknownimpl.h"
#include "pluginterfaces/base/ibstream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Vastor
{
namespace Test
{

using namespace Steinberg;
using namespace Steinberg::Vst;

//------------------------------------------------------------------------
// Byte streams
//------------------------------------------------------------------------
// An IBStream over a byte vector; `capacity` limits how many bytes it takes in total.
class ByteStream : public U::Implements<U::Directly<IBStream>>
{
public:
	// Starts with the cursor at the front, so the first read begins with `initial[0]`. The default
	// limit of SIZE_MAX sets no practical cap on writes.
	explicit ByteStream (std::vector<uint8_t> initial = {}, size_t byteLimit = SIZE_MAX)
	: bytes (std::move (initial))
	, capacity (byteLimit)
	{
	}

	tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
	{
		// A negative request counts as zero. The count is clamped to the bytes left after the
		// cursor: with 10 bytes and the cursor at 8, a request for 5 reads 2.
		const size_t count = std::min<size_t> (numBytes > 0 ? numBytes : 0, bytes.size () - cursor);
		if (count)
			std::memcpy (buffer, bytes.data () + cursor, count);
		cursor += count;
		if (numBytesRead)
			*numBytesRead = static_cast<int32> (count);
		// Returns kResultOk even when nothing was read, so callers tell the end of the data only
		// by `numBytesRead`.
		return kResultOk;
	}
	tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
	{
		// `room` is how far the limit still lets the cursor go. For example, capacity 6 with the
		// cursor at 4 lets a 5-byte write put in only 2 bytes.
		const size_t room = capacity > cursor ? capacity - cursor : 0;
		const size_t count = std::min<size_t> (numBytes > 0 ? numBytes : 0, room);
		// The vector grows only when a write runs past its end. Writing in the middle overwrites
		// bytes and keeps the size.
		if (bytes.size () < cursor + count)
			bytes.resize (cursor + count);
		if (count)
			std::memcpy (bytes.data () + cursor, buffer, count);
		cursor += count;
		if (numBytesWritten)
			*numBytesWritten = static_cast<int32> (count);
		// kResultFalse whenever no byte went in, including a zero-byte request and a full stream.
		return count ? kResultOk : kResultFalse;
	}
	tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
	{
		// Any mode other than set or current is taken as relative to the end of the bytes.
		const int64 base = mode == kIBSeekSet   ? 0
		                   : mode == kIBSeekCur ? int64 (cursor)
		                                        : int64 (bytes.size ());
		// A target before 0 or past the last byte is refused and leaves the cursor where it was,
		// so a stream can never be positioned beyond its data.
		if (base + pos < 0 || base + pos > int64 (bytes.size ()))
			return kInvalidArgument;
		cursor = static_cast<size_t> (base + pos);
		if (result)
			*result = int64 (cursor);
		return kResultOk;
	}
	tresult PLUGIN_API tell (int64* pos) override
	{
		if (!pos)
			return kInvalidArgument;
		*pos = int64 (cursor);
		return kResultOk;
	}

	// Public so that tests can inspect or preset the contents. `read` and `write` share `cursor`.
	std::vector<uint8_t> bytes;
	size_t cursor{0};
	size_t capacity;
};

inline IPtr<ByteStream> streamWith (const std::vector<uint8_t>& bytes)
{
	// `owned` adopts the reference of the new stream, so the returned pointer is its only owner.
	return owned (new ByteStream (bytes));
}

// Lowest byte first: 0x11223344 appends 44 33 22 11.
inline void appendLE32 (std::vector<uint8_t>& bytes, uint32_t word)
{
	for (int shift = 0; shift < 32; shift += 8)
		bytes.push_back (static_cast<uint8_t> (word >> shift));
}

inline void appendFloatLE (std::vector<uint8_t>& bytes, float value)
{
	// The float's bits are copied unchanged, so NaN payloads and -0 survive.
	uint32_t word = 0;
	std::memcpy (&word, &value, sizeof (word));
	appendLE32 (bytes, word);
}

// Gives a float's raw bit pattern, so tests can compare floats exactly, even NaNs.
inline uint32_t bitsOf (float value)
{
	uint32_t word = 0;
	std::memcpy (&word, &value, sizeof (word));
	return word;
}

} // namespace Test
} // namespace Vastor
