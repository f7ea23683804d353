// myVST3Editor2: the frame's size, always the base size times the zoom.
//
// VSTGUI's frame scales its current size when the zoom changes. A host that keeps its own
// window size and hands it to onSize would have the next zoom scaled from that size, so the
// frame takes no size but the base size times its zoom.

#include "editor/myvst3editor2.h"
#include "editor/x11window.h"

#include "vstgui/lib/cframe.h"

#include <cmath>

namespace Steinberg
{
namespace Vst
{

//------------------------------------------------------------------------
ViewRect myVST3Editor2::zoomedSize () const
{
	const double zoom = getFrame ()->getTransform ().m11;
	// Whole pixels as VSTGUI asks the host for them.
	return ViewRect (0, 0, static_cast<int32> (std::floor (baseSize.x * zoom)),
	                 static_cast<int32> (std::floor (baseSize.y * zoom)));
}

//------------------------------------------------------------------------
tresult PLUGIN_API myVST3Editor2::onSize (ViewRect* newSize)
{
	if (!newSize)
		return kInvalidArgument;
	auto* editorFrame = getFrame ();
	if (!editorFrame || baseSize.x <= 0.0)
		return VST3Editor::onSize (newSize);
	const ViewRect wanted = zoomedSize ();
	if (newSize->getWidth () != wanted.getWidth () || newSize->getHeight () != wanted.getHeight ())
		return kResultFalse;
	// Already that size in whole pixels: the frame keeps its exact size, which the next zoom
	// scales.
	if (std::floor (editorFrame->getWidth ()) == wanted.getWidth () &&
	    std::floor (editorFrame->getHeight ()) == wanted.getHeight ())
		return EditorView::onSize (newSize);
	return VST3Editor::onSize (newSize);
}

//------------------------------------------------------------------------
tresult PLUGIN_API myVST3Editor2::checkSizeConstraint (ViewRect* constraint)
{
	if (!constraint)
		return kInvalidArgument;
	if (!getFrame () || baseSize.x <= 0.0)
		return VST3Editor::checkSizeConstraint (constraint);
	const ViewRect wanted = zoomedSize ();
	constraint->right = constraint->left + wanted.getWidth ();
	constraint->bottom = constraint->top + wanted.getHeight ();
	return kResultTrue;
}

//------------------------------------------------------------------------
void myVST3Editor2::applyZoom (double factor)
{
	auto* editorFrame = getFrame ();
	if (editorFrame && baseSize.x > 0.0)
	{
		// What the frame gives up stays visible in a host window that keeps its size: it is
		// filled with the frame's background first.
		const VSTGUI::CPoint size (editorFrame->getWidth (), editorFrame->getHeight ());
		const double scale = factor * contentScaleFactor;
		const VSTGUI::CPoint kept (baseSize.x * scale, baseSize.y * scale);
		if (kept.x < size.x || kept.y < size.y)
			clearX11WindowOutside (x11WindowOf (editorFrame), size, kept,
			                       editorFrame->getBackgroundColor ());
	}
	setZoomFactor (factor);
}

} // namespace Vst
} // namespace Steinberg
