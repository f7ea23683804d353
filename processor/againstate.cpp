// AGain: the 36-byte little-endian state stream (getState, setState).

#include "processor/again.h"

#include "entry/processorstate.h"
#include "processor/normalisedvalue.h"

namespace Steinberg
{
namespace Vst
{

//------------------------------------------------------------------------
tresult PLUGIN_API AGain::getState (IBStream* state)
{
	if (!state)
		return kInvalidArgument;

	ProcessorState fields;
	fields.widen = fWiden;
	fields.freq = fFreq;
	fields.color = fColor;
	fields.focus = fFocus;
	fields.bypass = bBypass ? 1 : 0;
	fields.dynamic = fDynamic;
	fields.checkMono = fCheckMono;
	fields.mode = fMode;
	fields.size = fSize;
	// A stream that takes fewer bytes would hold a state that no reader takes: the host
	// must not believe it was saved.
	return fields.write (*state) ? kResultOk : kResultFalse;
}

//------------------------------------------------------------------------
tresult PLUGIN_API AGain::setState (IBStream* state)
{
	if (!state)
		return kInvalidArgument;

	// The whole state is read before anything is applied: a stream that ends or fails
	// early changes nothing.
	ProcessorState fields;
	if (!fields.read (*state))
		return kResultFalse;

	// Each value is held to 0..1; one that is no number a float can hold keeps the
	// field's value while the others apply.
	takeNormalisedValue (fields.widen, fWiden);
	takeNormalisedValue (fields.freq, fFreq);
	takeNormalisedValue (fields.color, fColor);
	takeNormalisedValue (fields.focus, fFocus);
	bBypass = fields.bypass > 0;
	takeNormalisedValue (fields.dynamic, fDynamic);
	takeNormalisedValue (fields.checkMono, fCheckMono);
	takeNormalisedValue (fields.mode, fMode);
	takeNormalisedValue (fields.size, fSize);
	return kResultOk;
}

} // namespace Vst
} // namespace Steinberg
