// The processor's 36-byte little-endian state: nine 4-byte fields in a fixed order,
// written by the processor and read by the processor and the controller.
#pragma once

#include "entry/streambytes.h"

#include <cstdint>
#include <cstring>

namespace Steinberg
{
namespace Vst
{

struct ProcessorState
{
	static constexpr int32 kSize = 36;

	float widen{0.f};
	float freq{0.f};
	float color{0.f};
	float focus{0.f};
	int32 bypass{0};
	float dynamic{0.f};
	float checkMono{0.f};
	float mode{0.f};
	float size{0.f};

	// The fields in stream order, as 32-bit words (floats by their bits).
	void toBytes (uint8_t (&bytes)[kSize]) const
	{
		const uint32_t words[] = {bitsOf (widen),     bitsOf (freq),     bitsOf (color),
		                          bitsOf (focus),     uint32_t (bypass), bitsOf (dynamic),
		                          bitsOf (checkMono), bitsOf (mode),     bitsOf (size)};
		for (int32 i = 0; i < 9; ++i)
		{
			for (int32 b = 0; b < 4; ++b)
				bytes[i * 4 + b] = static_cast<uint8_t> (words[i] >> (8 * b));
		}
	}

	void fromBytes (const uint8_t (&bytes)[kSize])
	{
		uint32_t words[9];
		for (int32 i = 0; i < 9; ++i)
		{
			words[i] = 0;
			for (int32 b = 0; b < 4; ++b)
				words[i] |= uint32_t (bytes[i * 4 + b]) << (8 * b);
		}
		widen = floatOf (words[0]);
		freq = floatOf (words[1]);
		color = floatOf (words[2]);
		focus = floatOf (words[3]);
		bypass = static_cast<int32> (words[4]);
		dynamic = floatOf (words[5]);
		checkMono = floatOf (words[6]);
		mode = floatOf (words[7]);
		size = floatOf (words[8]);
	}

	// True when the stream took all 36 bytes.
	bool write (IBStream& stream) const
	{
		uint8_t bytes[kSize];
		toBytes (bytes);
		return writeStreamBytes (stream, bytes, kSize);
	}

	// True, with every field read, when all 36 bytes arrived; otherwise the fields are
	// untouched. Bytes after the 36th are not read.
	bool read (IBStream& stream)
	{
		uint8_t bytes[kSize];
		int32 got = 0;
		if (readStreamBytes (stream, bytes, kSize, got) != StreamRead::kComplete)
			return false;
		fromBytes (bytes);
		return true;
	}

private:
	static uint32_t bitsOf (float value)
	{
		uint32_t word;
		std::memcpy (&word, &value, sizeof (word));
		return word;
	}
	static float floatOf (uint32_t word)
	{
		float value;
		std::memcpy (&value, &word, sizeof (value));
		return value;
	}
};

} // namespace Vst
} // namespace Steinberg
