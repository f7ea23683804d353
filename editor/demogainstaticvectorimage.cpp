// DemoGain_StaticVectorImage: outline and gradient fill.

#include "editor/demogainstaticvectorimage.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/cgradient.h"
#include "vstgui/lib/cgraphicspath.h"

namespace Steinberg
{
namespace Vst
{

using VSTGUI::CColor;
using VSTGUI::CPoint;

namespace
{

// Horizontal reach of a slope's control points, fixed whatever the view's size.
constexpr double kHandle = 50.0;

} // namespace

//------------------------------------------------------------------------
DemoGain_StaticVectorImage::DemoGain_StaticVectorImage (const VSTGUI::CRect& size,
                                                        VSTGUI::IControlListener* controlListener,
                                                        int32_t controlTag)
: CKickButton (size, controlListener, controlTag, nullptr)
, drawArea (size)
{
}

//------------------------------------------------------------------------
void DemoGain_StaticVectorImage::draw (VSTGUI::CDrawContext* context)
{
	// The view's current rectangle is read on every draw, so a moved or resized view draws at its
	// new place and size.
	drawArea = getViewSize ();
	auto path = VSTGUI::owned (context->createGraphicsPath ());
	// Without a path nothing is drawn at all.
	if (!path)
		return;
	// The gradient runs from fully transparent white at 0 to white at alpha 45 at 1; gradientStart
	// and gradientEnd below decide which edge gets which end.
	auto gradient = VSTGUI::owned (VSTGUI::CGradient::create (0.0, 1.0, CColor (255, 255, 255, 0),
	                                                          CColor (255, 255, 255, 45)));
	if (!gradient)
		return;

	const double L = drawArea.left;
	const double T = drawArea.top;
	const double R = drawArea.right;
	const double B = drawArea.bottom;
	const double W = R - L;
	const double f = static_cast<double> (edgeFraction);
	// Example: L 0, W 200, f 0.3 give a 60 and b 140, so each slope spans 60 of the 200 units.
	const double a = L + W * f;         // a fraction f in from the left edge
	const double b = L + W * (1.0 - f); // a fraction f in from the right edge

	// Kinds 0 to 2 are clear at the top and brightest at the bottom, 3 and 4 the other way.
	CPoint gradientStart (L, T);
	CPoint gradientEnd (L, B);
	switch (shapeKind)
	{
		case 1:
			path->beginSubpath (CPoint (L, T));
			// Both control points lie kHandle to the side of their end points at the same height,
			// so the curve leaves the top edge and meets the bottom edge level with them.
			path->addBezierCurve (CPoint (L + kHandle, T), CPoint (a - kHandle, B), CPoint (a, B));
			path->addLine (CPoint (R, B));
			path->addLine (CPoint (R, T));
			break;
		case 2:
		{
			// R - W * f is the same point as b; kind 2's second slope starts there and rises to
			// the top-right corner.
			const double c = R - W * f;
			path->beginSubpath (CPoint (L, T));
			path->addBezierCurve (CPoint (L + kHandle, T), CPoint (a - kHandle, B), CPoint (a, B));
			path->addLine (CPoint (c, B));
			path->addBezierCurve (CPoint (c + kHandle, B), CPoint (R - kHandle, T), CPoint (R, T));
			break;
		}
		case 3:
			path->beginSubpath (CPoint (L, B));
			path->addLine (CPoint (L, T));
			path->addLine (CPoint (b, T));
			path->addBezierCurve (CPoint (b + kHandle, T), CPoint (R - kHandle, B), CPoint (R, B));
			gradientStart = CPoint (L, B);
			gradientEnd = CPoint (L, T);
			break;
		case 4:
			path->beginSubpath (CPoint (L, B));
			path->addBezierCurve (CPoint (L + kHandle, B), CPoint (a - kHandle, T), CPoint (a, T));
			path->addLine (CPoint (R, T));
			path->addLine (CPoint (R, B));
			gradientStart = CPoint (L, B);
			gradientEnd = CPoint (L, T);
			break;
		default:
			path->beginSubpath (CPoint (L, T));
			path->addLine (CPoint (L, B));
			path->addLine (CPoint (b, B));
			path->addBezierCurve (CPoint (b + kHandle, B), CPoint (R - kHandle, T), CPoint (R, T));
			break;
	}
	// Closing draws the last side back to the first point, such as the top edge for kind 1.
	path->closeSubpath ();

	// The shape is filled only, with no outline; both gradient points lie on the left edge, so the
	// gradient changes only from top to bottom.
	context->fillLinearGradient (path, *gradient, gradientStart, gradientEnd, false, nullptr);
}

} // namespace Vst
} // namespace Steinberg
