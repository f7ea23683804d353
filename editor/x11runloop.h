// VSTGUI's X11 run loop, with its X connection and the cairo device made for that
// connection, kept from the first opening of a window until the module is unloaded.
#pragma once

namespace Steinberg
{
namespace Vst
{

// Called after a window has opened: the first call takes a use of VSTGUI's run loop, so
// that closing the last window no longer closes the X connection.
void keepX11RunLoop ();

// Gives the kept use back. VSTGUI's run loop finishes cairo's device for the connection,
// leaves the host's run loop and closes the connection, at once when no window is open, else
// when the last one closes. The module's exit calls it; a later opening keeps it again.
void releaseX11RunLoop ();

} // namespace Vst
} // namespace Steinberg
