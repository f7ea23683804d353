// Reads a fuzz input front to back as little-endian numbers and byte runs.
// Past the end every read gives zero bytes, so any input decodes to something.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Vastor
{
namespace Fuzz
{

class FuzzReader
{
public:
	FuzzReader (const uint8_t* data, size_t size)
	: data (data)
	, size (size)
	{
	}

	bool empty () const { return position >= size; }
	size_t remaining () const { return position < size ? size - position : 0; }

	// Copies up to count bytes into out; the rest of out is zeroed. Returns the count copied.
	size_t bytes (void* out, size_t count)
	{
		size_t n = count < remaining () ? count : remaining ();
		if (n > 0)
			std::memcpy (out, data + position, n);
		if (n < count)
			std::memset (static_cast<uint8_t*> (out) + n, 0, count - n);
		position += n;
		return n;
	}

	// The next count bytes without copying (fewer at the end); advances past them.
	const uint8_t* take (size_t count, size_t& taken)
	{
		taken = count < remaining () ? count : remaining ();
		const uint8_t* start = data + position;
		position += taken;
		return start;
	}

	uint8_t u8 ()
	{
		uint8_t v = 0;
		bytes (&v, 1);
		return v;
	}

	uint16_t u16 ()
	{
		uint8_t b[2];
		bytes (b, 2);
		return static_cast<uint16_t> (b[0] | (b[1] << 8));
	}

	uint32_t u32 ()
	{
		uint8_t b[4];
		bytes (b, 4);
		return static_cast<uint32_t> (b[0]) | (static_cast<uint32_t> (b[1]) << 8) |
		       (static_cast<uint32_t> (b[2]) << 16) | (static_cast<uint32_t> (b[3]) << 24);
	}

	// Any 32-bit pattern, NaNs and infinities included.
	float rawFloat ()
	{
		uint32_t bits = u32 ();
		float v;
		std::memcpy (&v, &bits, sizeof v);
		return v;
	}

	// A value in [0, n); 0 when n is 0.
	uint32_t below (uint32_t n) { return n ? u32 () % n : 0; }
	uint32_t below8 (uint32_t n) { return n ? u8 () % n : 0; }
	uint32_t below16 (uint32_t n) { return n ? u16 () % n : 0; }

private:
	const uint8_t* data;
	size_t size;
	size_t position{0};
};

} // namespace Fuzz
} // namespace Vastor
