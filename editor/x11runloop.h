// VSTGUI's X11 run loop, with its X connection and the cairo device made for that
// connection, kept from the first opening of a window until the module is unloaded.
#pragma once

namespace Steinberg
{
namespace Vst
{

// Called after a window has opened: the first call takes a use of VSTGUI's run loop, so
// that closing the last window no longer closes the X connection. The module's exit gives
// the use back (finishing cairo's device first) while the host's run loop still exists.
void keepX11RunLoop ();

} // namespace Vst
} // namespace Steinberg
