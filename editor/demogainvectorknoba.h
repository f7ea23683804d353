// DemoGain_VectorKnobA: the large knob, a notched cap with a pointer nose that
// turns over 300 degrees, its shadow, a fixed ring, caption, unit and scale labels.
#pragma once

#include "vstgui/lib/controls/cknob.h"

namespace Steinberg
{
namespace Vst
{

class DemoGain_VectorKnobA : public VSTGUI::CKnob
{
public:
	DemoGain_VectorKnobA (const VSTGUI::CRect& size, VSTGUI::IControlListener* listener,
	                      int32_t tag, VSTGUI::CBitmap* background, VSTGUI::CBitmap* handle,
	                      const VSTGUI::CPoint& offset = VSTGUI::CPoint (0, 0),
	                      int32_t drawStyle = kLegacyHandleLineDrawing);

	void draw (VSTGUI::CDrawContext* context) override;

	static constexpr int32_t kMaxScaleLabels = 11;

	char titleText[20]{};
	char unitText[10]{};
	char scaleLabels[kMaxScaleLabels][10]{};
	int32_t scaleLabelCount{kMaxScaleLabels}; // 0, or 2 to 11
	double arcStart{-4.1887902047863905};     // radians, angle of the first label (-4 pi / 3)
	double arcEnd{1.0471975511965976};        // radians, angle of the last label (pi / 3)
	bool compactFace{false};                  // cap, ring and labels at reduced radii
	VSTGUI::CRect drawArea;

protected:
	~DemoGain_VectorKnobA () noexcept override = default;
};

} // namespace Vst
} // namespace Steinberg
