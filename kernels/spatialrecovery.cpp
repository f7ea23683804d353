// Recovery of the spatial kernels from a block that left their state non-finite.

#include "kernels/spatialrecovery.h"

#include <cmath>
#include <new>
#include <type_traits>

namespace Steinberg
{
namespace Vst
{

namespace
{

bool isFinite (const SectionState& s)
{
	return std::isfinite (s.x1) && std::isfinite (s.x2) && std::isfinite (s.y1) &&
	       std::isfinite (s.y2);
}

} // namespace

//------------------------------------------------------------------------
bool spatialBlockStayedFinite (const SpatialState& state, const float meterValues[4])
{
	return state.outputsFinite && isFinite (state.lpStateA) && isFinite (state.lpStateB) &&
	       std::isfinite (state.apState.x1) && std::isfinite (state.apState.y1) &&
	       std::isfinite (state.lfoPhase) && std::isfinite (meterValues[0]) &&
	       std::isfinite (meterValues[1]) && std::isfinite (meterValues[2]) &&
	       std::isfinite (meterValues[3]);
}

//------------------------------------------------------------------------
void resetSpatialState (SpatialState& state)
{
	// Constructed anew in place: the same values as a new processor's, without a
	// temporary of the state's size on the audio thread's stack.
	static_assert (std::is_trivially_destructible<SpatialState>::value,
	               "the old state needs no destruction");
	::new (&state) SpatialState;
}

} // namespace Vst
} // namespace Steinberg
