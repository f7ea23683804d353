// How a state fuzz target's stream behaves, chosen by the input's bytes after the state:
// the first sets the bytes per call, the second where the stream fails, the third how many
// bytes it takes when written to. Inputs that end with the state use a plain stream.
#pragma once

#include "tests/support/unevenstream.h"

#include <cstddef>
#include <cstdint>

namespace Vastor
{
namespace Fuzz
{

inline Test::StreamBehaviour behaviourAfterState (const uint8_t* data, size_t size,
                                                  size_t stateSize)
{
	Test::StreamBehaviour behaviour;
	auto byte = [&] (size_t index, size_t& field, size_t modulo)
	{
		if (size > stateSize + index && data[stateSize + index] != 0xFF)
			field = data[stateSize + index] % modulo;
	};
	byte (0, behaviour.chunk, 8);
	if (behaviour.chunk == 0)
		behaviour.chunk = Test::UnevenStream::kNever;
	byte (1, behaviour.failAfter, stateSize + 1);
	byte (2, behaviour.takeLimit, stateSize + 1);
	// Every call asks for or offers the rest of the state, so it fails once the rest reaches
	// past the failing byte.
	const bool fails = behaviour.failAfter < stateSize;
	behaviour.readsWhole = !fails && size >= stateSize;
	behaviour.writesWhole = !fails && behaviour.takeLimit >= stateSize;
	return behaviour;
}

} // namespace Fuzz
} // namespace Vastor
