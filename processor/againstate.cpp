// AGain: the 36-byte little-endian state stream (getState, setState).

#include "processor/again.h"

#include "base/source/fstreamer.h"

#include <cmath>

namespace Steinberg
{
namespace Vst
{

//------------------------------------------------------------------------
tresult PLUGIN_API AGain::getState (IBStream* state)
{
	if (!state)
		return kInvalidArgument;

	IBStreamer streamer (state, kLittleEndian);
	// A stream that takes fewer bytes is not reported: the reader notices the short state.
	streamer.writeFloat (fWiden);
	streamer.writeFloat (fFreq);
	streamer.writeFloat (fColor);
	streamer.writeFloat (fFocus);
	streamer.writeInt32 (bBypass ? 1 : 0);
	streamer.writeFloat (fDynamic);
	streamer.writeFloat (fCheckMono);
	streamer.writeFloat (fMode);
	streamer.writeFloat (fSize);
	return kResultOk;
}

//------------------------------------------------------------------------
tresult PLUGIN_API AGain::setState (IBStream* state)
{
	if (!state)
		return kInvalidArgument;

	IBStreamer streamer (state, kLittleEndian);
	// Each field is applied as soon as it is read whole; a short stream stops at the
	// first incomplete field and leaves it and all after it as they were. A field that
	// holds no finite number is passed over and keeps its value.
	auto readInto = [&] (float& field)
	{
		float value = 0.f;
		if (!streamer.readFloat (value))
			return false;
		if (std::isfinite (value))
			field = value;
		return true;
	};

	if (!readInto (fWiden) || !readInto (fFreq) || !readInto (fColor) || !readInto (fFocus))
		return kResultFalse;

	int32 bypass = 0;
	if (!streamer.readInt32 (bypass))
		return kResultFalse;
	bBypass = bypass > 0;

	if (!readInto (fDynamic) || !readInto (fCheckMono) || !readInto (fMode) || !readInto (fSize))
		return kResultFalse;
	return kResultOk;
}

} // namespace Vst
} // namespace Steinberg
