// The X window of an editor's frame: its id, clearing what the frame is about to give up,
// and destroying it once the frame has closed (VSTGUI leaves its windows to the X server).
#pragma once

#include "vstgui/lib/ccolor.h"
#include "vstgui/lib/cpoint.h"

#include <cstdint>

struct xcb_connection_t;
struct xcb_visualtype_t;

namespace VSTGUI
{
class CFrame;
}

namespace Steinberg
{
namespace Vst
{

// The root visual of the connection's first screen, the visual of VSTGUI's windows; null
// when the connection is missing or broken.
const xcb_visualtype_t* rootVisualOf (xcb_connection_t* connection);

// The X window of the frame's platform frame; 0 when it has none.
uint32_t x11WindowOf (const VSTGUI::CFrame* frame);

// Fills the window outside the rectangle from its origin to kept with the colour, so that
// nothing drawn there stays visible once the window has shrunk to kept. size is the
// window's current size.
void clearX11WindowOutside (uint32_t window, const VSTGUI::CPoint& size, const VSTGUI::CPoint& kept,
                            const VSTGUI::CColor& colour);

// Destroys the window on VSTGUI's connection; a window that is already gone is no error.
void destroyX11Window (uint32_t window);

} // namespace Vst
} // namespace Steinberg
