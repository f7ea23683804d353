// DemoGain_VectorMeter: background, circles, fan and decay.

#include "editor/demogainvectormeter.h"

#include "vstgui/lib/cdrawcontext.h"
#include "vstgui/lib/cgraphicspath.h"

#include <cmath>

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
const CColor kLineColor (215, 215, 208, 200);

} // namespace

//------------------------------------------------------------------------
DemoGain_VectorMeter::DemoGain_VectorMeter (const CRect& size,
                                            VSTGUI::IControlListener* controlListener,
                                            int32_t controlTag, VSTGUI::CBitmap* background,
                                            VSTGUI::CBitmap* handle, const CPoint& handleOffset,
                                            int32_t knobDrawStyle)
: CKnob (size, controlListener, controlTag, background, handle, handleOffset, knobDrawStyle)
, drawArea (size)
{
}

//------------------------------------------------------------------------
void DemoGain_VectorMeter::draw (VSTGUI::CDrawContext* context)
{
	drawArea = getViewSize ();
	context->setDrawMode (VSTGUI::kAntiAliasing);

	const double W = drawArea.getWidth ();
	const double H = drawArea.getHeight ();
	const double cx = (drawArea.left + drawArea.right) / 2.0;
	const double pad = W / 2.0 * 0.1;

	// A translucent strip of width pad along the top and the right edge, the rest dark.
	context->setFillColor (CColor (0, 0, 0, 40));
	context->drawRect (drawArea, VSTGUI::kDrawFilled);
	context->setFillColor (CColor (52, 52, 52, 255));
	context->drawRect (CRect (drawArea.left - pad, drawArea.top + pad, drawArea.right - pad,
	                          drawArea.bottom + pad),
	                   VSTGUI::kDrawFilled);
	context->setFillColor (CColor (233, 214, 144, 20));
	context->drawRect (drawArea, VSTGUI::kDrawFilled);

	// Two faint circles below the bottom edge; only their tops show. Filled as paths:
	// CDrawContext::drawEllipse of VSTGUI's cairo back end scales the unit circle by the
	// reciprocal of the radius and draws only a dot.
	const double radius = 0.15 * W;
	const double circleY = drawArea.bottom + 0.125 * H;
	context->setFillColor (CColor (220, 200, 0, 10));
	for (const double circleX : {cx - 0.2 * W, cx + 0.2 * W})
	{
		if (auto circle = VSTGUI::owned (context->createGraphicsPath ()))
		{
			circle->addEllipse (
			    CRect (circleX - radius, circleY - radius, circleX + radius, circleY + radius));
			context->drawGraphicsPath (circle, VSTGUI::CDrawContext::kPathFilled);
		}
	}

	// The fan: bin i points at 3 pi / 4 - i * step from the base point, its length the bin's value.
	// Fewer than 3 bins give no finite step, so no fan and no decay.
	if (levelCount >= 3 && outputLevels)
	{
		if (auto fan = VSTGUI::owned (context->createGraphicsPath ()))
		{
			const double baseY = drawArea.bottom - 10.0;
			fan->beginSubpath (CPoint (cx, baseY));
			const double step = (kPi / 2.0) / static_cast<float> (levelCount - 2);
			for (int32_t i = 1; i < levelCount; ++i)
			{
				const double theta = 3.0 * kPi / 4.0 - static_cast<float> (i) * step;
				const double A = outputLevels[i];
				fan->addLine (CPoint (cx - std::cos (theta) * A * W,
				                      baseY - std::fabs (std::sin (theta) * A) * H));
				if (inputLevels)
					inputLevels[i] *= kDecay;
				outputLevels[i] *= kDecay;
			}
			context->setFrameColor (kLineColor);
			context->setLineWidth (3);
			context->drawGraphicsPath (fan, VSTGUI::CDrawContext::kPathStroked);
		}
	}

	context->setFrameColor (kLineColor);
	context->setLineWidth (3);
	context->drawRect (drawArea, VSTGUI::kDrawStroked);
	setDirty (false);
}

} // namespace Vst
} // namespace Steinberg
