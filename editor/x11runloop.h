// VSTGUI's X11 run loop served by the host run loop of the window opened last, with its X
// connection and the cairo device made for that connection kept from the first opening of
// a window until the module is unloaded or the connection fails.
#pragma once

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/gui/iplugview.h"

struct xcb_connection_t;

namespace Steinberg
{
namespace Vst
{

// Whether a window can be opened in parent (an X window id): the parent is a window on the
// server of the kept connection, or, without one, on the display named by DISPLAY, which
// VSTGUI's run loop can connect to. Asked before anything is built; false leaves nothing
// connected or registered. A kept connection that has failed is given up here, and while a
// frame still uses it no window can be opened.
bool canOpenX11Window (const void* parent);

// Called before a window builds its frame. plugFrame is the host's frame of the window (its
// run loop serves VSTGUI from now on; may be null). The first call, and the first after the
// kept connection failed, connects VSTGUI to the X server and keeps that connection. A window
// opened again is counted once.
void openX11Window (const void* window, FUnknown* plugFrame);

// Called after a window's frame has closed: VSTGUI goes back to the run loop of the window
// opened last of those still open; after the last one nothing stays registered with any
// host run loop. Windows that are not open are passed over.
void closeX11Window (const void* window);

// The host run loop that serves the windows now: that of the window opened last of those
// still open; null while none is open.
Linux::IRunLoop* servingHostRunLoop ();

// VSTGUI's connection while it is kept and works; null otherwise.
xcb_connection_t* x11Connection ();

// Gives the kept connection back: VSTGUI's run loop finishes cairo's device for the
// connection and closes it, at once when no frame is open, else when the last one closes.
// Nothing stays registered with a host run loop. The module's exit calls it.
void releaseX11RunLoop ();

} // namespace Vst
} // namespace Steinberg
