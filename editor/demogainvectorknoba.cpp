// DemoGain_VectorKnobA: texts, cap outline, shadow and ring.

#include "editor/demogainvectorknoba.h"

#include "editor/viewtext.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/cfont.h"
#include "vstgui/lib/cgraphicspath.h"
#include "vstgui/lib/cgraphicstransform.h"

#include <cmath>
#include <cstdio>

namespace Steinberg
{
namespace Vst
{

using VSTGUI::CColor;
using VSTGUI::CPoint;
using VSTGUI::CRect;

namespace
{

constexpr double kPi = 3.141592653589793;
// Used both as the font's size and to push labels down by half a line.
constexpr double kFontSize = 16.0;

const CColor kTextColor (215, 215, 208, 200);
const CColor kUnitColor (0, 162, 232, 255);
const CColor kShadowColor (0, 0, 0, 40);
const CColor kCapColor (52, 52, 52, 255);

// Shared by every large knob; released when the module is unloaded.
VSTGUI::CFontRef knobFont ()
{
	// A function-local static, made on the first call and then returned on every call.
	static const auto font =
	    VSTGUI::makeOwned<VSTGUI::CFontDesc> ("Arial", kFontSize, VSTGUI::kNormalFace);
	return font;
}

// The bounding box of a circle of radius r centred on (cx, cy), the form addArc and addEllipse
// take.
CRect square (double cx, double cy, double r)
{
	return CRect (cx - r, cy - r, cx + r, cy + r);
}

} // namespace

//------------------------------------------------------------------------
DemoGain_VectorKnobA::DemoGain_VectorKnobA (const CRect& size,
                                            VSTGUI::IControlListener* controlListener,
                                            int32_t controlTag, VSTGUI::CBitmap* background,
                                            VSTGUI::CBitmap* handle, const CPoint& handleOffset,
                                            int32_t knobDrawStyle)
: CKnob (size, controlListener, controlTag, background, handle, handleOffset, knobDrawStyle)
, drawArea (size)
{
	copyViewText (titleText, "GAIN");
	copyViewText (unitText, "dB");
	// The default labels are the numbers 0 to 10, one per slot.
	for (int32_t i = 0; i < kMaxScaleLabels; ++i)
		std::snprintf (scaleLabels[i], sizeof (scaleLabels[i]), "%d", static_cast<int> (i));
}

//------------------------------------------------------------------------
void DemoGain_VectorKnobA::draw (VSTGUI::CDrawContext* context)
{
	// Read on every draw, so every radius below scales with the view's current size.
	drawArea = getViewSize ();
	context->setDrawMode (VSTGUI::kAntiAliasing);

	const double W = drawArea.getWidth ();
	const double H = drawArea.getHeight ();
	const double cx = drawArea.left + W / 2.0;
	const double cy = drawArea.top + H / 2.0;

	// b is the base radius. Example: W 100 gives b 50, or 35 when compact; at 50 the nose reaches
	// 35, the rims 23 and 25, the ring 20 and the shadow offset 10.
	const double b = compactFace ? 0.7 * W / 2.0 : W / 2.0;
	const double noseRadius = 0.7 * b;
	const double innerRim = 0.46 * b;
	const double outerRim = 0.5 * b;
	const double ringRadius = (compactFace ? 0.36 : 0.4) * b;
	const double shadowOffset = 0.2 * b;

	context->setFont (knobFont (), kFontSize);

	// Scale labels on their arc; a count of 1 has no step and draws none.
	const int32_t n = scaleLabelCount < kMaxScaleLabels ? scaleLabelCount : kMaxScaleLabels;
	context->setFontColor (kTextColor);
	// The step divides by n - 1, so at least two labels are needed.
	if (n >= 2)
	{
		const double labelRadius = compactFace ? 0.375 * W * 0.75 : 0.375 * W;
		// Example: with the default angles and 11 labels, the step is (5 pi / 3) / 10, which is pi
		// / 6, or 30 degrees.
		const double labelStep = (arcEnd - arcStart) / (n - 1);
		for (int32_t i = 0; i < n; ++i)
		{
			const double theta = arcStart + i * labelStep;
			const double w = context->getStringWidth (scaleLabels[i]);
			// Labels are moved left by a share of their own width so they stay clear of the cap.
			// Example: at pi / 3, sin (pi / 6) is 0.5, so the label moves half its width.
			const float pushLeft = std::fabs (std::sin (static_cast<float> (theta / 2.0)));
			const float pushDown =
			    std::fabs (std::sin (static_cast<float> (theta / 2.0 + kPi / 4.0)));
			// Screen y grows downward, so a positive sine puts a label below the centre.
			const CPoint at (cx + std::cos (theta) * labelRadius - pushLeft * w,
			                 cy + std::sin (theta) * labelRadius + pushDown * kFontSize * 0.5);
			context->drawString (scaleLabels[i], at, true);
		}
	}

	context->setFontColor (kTextColor);
	// Title and unit are each centred on cx; the title sits 0.475 H below the centre and the unit
	// 0.375 H below it.
	context->drawString (titleText,
	                     CPoint (cx - context->getStringWidth (titleText) / 2.0, cy + 0.475 * H));
	context->setFontColor (kUnitColor);
	context->drawString (unitText,
	                     CPoint (cx - context->getStringWidth (unitText) / 2.0, cy + 0.375 * H));

	auto cap = VSTGUI::owned (context->createGraphicsPath ());
	auto ring = VSTGUI::owned (context->createGraphicsPath ());
	if (cap && ring)
	{
		// A round cap with four raised ridges and a pointed nose at the top (270 degrees),
		// every arc counterclockwise and joined to the one before by a straight line.
		struct Arc
		{
			double radius;
			double from;
			double to;
		};
		// Angles are in degrees. The radii alternate between innerRim and the slightly larger
		// outerRim, and each outer stretch makes one ridge.
		const Arc arcs[] = {
		    {noseRadius, 275, 265}, {innerRim, 258, 210}, {outerRim, 208, 188},
		    {innerRim, 186, 138},   {outerRim, 136, 116}, {innerRim, 114, 66},
		    {outerRim, 64, 44},     {innerRim, 42, -6},   {outerRim, -8, -28},
		    {innerRim, -30, -78},
		};
		for (const auto& arc : arcs)
			cap->addArc (square (cx, cy, arc.radius), arc.from, arc.to, false);
		// Closing joins the last arc's end at -78 degrees to the nose's start at 275 degrees,
		// which is -85.
		cap->closeSubpath ();

		// The ring is never given a transform, so it stays fixed while the cap turns.
		ring->addEllipse (square (cx, cy, ringRadius));

		// 0 turns the nose 150 degrees left of the top, 0.5 leaves it at the top, 1 turns it
		// 150 degrees right; the shadow lies left of and below the cap.
		const float angle = getValue () * 300.f - 150.f;
		VSTGUI::CGraphicsTransform turn;
		turn.rotate (static_cast<double> (angle), CPoint (cx, cy));
		VSTGUI::CGraphicsTransform shadow = turn;
		// The shadow turns with the cap and is then moved by shadowOffset in x and y.
		shadow.translate (-shadowOffset, shadowOffset);

		context->setFrameColor (kTextColor);
		context->setLineWidth (3);
		context->setFillColor (kShadowColor);
		context->drawGraphicsPath (cap, VSTGUI::CDrawContext::kPathFilled, &shadow);
		context->setFillColor (kCapColor);
		context->drawGraphicsPath (cap, VSTGUI::CDrawContext::kPathFilled, &turn);
		context->drawGraphicsPath (cap, VSTGUI::CDrawContext::kPathStroked, &turn);
		context->drawGraphicsPath (ring, VSTGUI::CDrawContext::kPathStroked);
	}
	// Marks the view as drawn until something invalidates it.
	setDirty (false);
}

} // namespace Vst
} // namespace Steinberg
