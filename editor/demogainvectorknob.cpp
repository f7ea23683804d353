// DemoGain_VectorKnob: disc, rim and handle.

#include "editor/demogainvectorknob.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/cgradient.h"
#include "vstgui/lib/cgraphicspath.h"

namespace Steinberg
{
namespace Vst
{

using VSTGUI::CColor;
using VSTGUI::CPoint;
using VSTGUI::CRect;

//------------------------------------------------------------------------
DemoGain_VectorKnob::DemoGain_VectorKnob (const CRect& size,
                                          VSTGUI::IControlListener* controlListener,
                                          int32_t controlTag, VSTGUI::CBitmap* background,
                                          VSTGUI::CBitmap* handle, const CPoint& handleOffset,
                                          int32_t knobDrawStyle)
: CKnob (size, controlListener, controlTag, background, handle, handleOffset, knobDrawStyle)
, drawArea (size)
{
}

//------------------------------------------------------------------------
void DemoGain_VectorKnob::draw (VSTGUI::CDrawContext* context)
{
	// The rectangle is read again on every draw, so the disc follows the view's current size.
	drawArea = getViewSize ();
	context->setDrawMode (VSTGUI::kAntiAliasing);

	auto disc = VSTGUI::owned (context->createGraphicsPath ());
	auto shade = VSTGUI::owned (
	    VSTGUI::CGradient::create (0.0, 1.0, CColor (90, 90, 90, 255), CColor (60, 60, 60, 255)));
	// If either object cannot be made, the disc and rim are skipped but the handle is still drawn.
	if (disc && shade)
	{
		// The ellipse is inset by one unit on each side so that the one-unit rim stroked along it
		// stays inside the view.
		disc->addEllipse (
		    CRect (drawArea.left + 1, drawArea.top + 1, drawArea.right - 1, drawArea.bottom - 1));
		// Lighter at the top, darker at the bottom.
		context->fillLinearGradient (disc, *shade, CPoint (0, drawArea.top),
		                             CPoint (0, drawArea.bottom), false, nullptr);
		context->setFrameColor (CColor (0, 0, 0, 255));
		context->setLineWidth (1);
		// The same path is stroked after the fill, so the rim lies over the gradient's edge.
		context->drawGraphicsPath (disc, VSTGUI::CDrawContext::kPathStroked);
	}

	// The handle as CKnob draws it.
	if (pHandle)
		drawHandle (context);
	else
	{
		// The corona outline, then the corona, then the handle are drawn in that order, so each
		// lies over the one before.
		if (drawStyle & kCoronaOutline)
			drawCoronaOutline (context);
		if (drawStyle & kCoronaDrawing)
			drawCorona (context);
		if (drawStyle & kHandleCircleDrawing)
			drawHandleAsCircle (context);
		else
			drawHandleAsLine (context);
	}
	// Marks the view as drawn; it is drawn again only once something invalidates it.
	setDirty (false);
}

} // namespace Vst
} // namespace Steinberg
