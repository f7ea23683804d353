// DemoGain_VectorMeter: the polar level display. Draws the output level array
// as a fan from a base point near the bottom and lets both arrays decay.
#pragma once

#include "vstgui/lib/controls/cknob.h"

namespace Steinberg
{
namespace Vst
{

class DemoGain_VectorMeter : public VSTGUI::CKnob
{
public:
	DemoGain_VectorMeter (const VSTGUI::CRect& size, VSTGUI::IControlListener* listener,
	                      int32_t tag, VSTGUI::CBitmap* background, VSTGUI::CBitmap* handle,
	                      const VSTGUI::CPoint& offset = VSTGUI::CPoint (0, 0),
	                      int32_t drawStyle = kLegacyHandleLineDrawing);

	void draw (VSTGUI::CDrawContext* context) override;

	// Every draw multiplies both arrays, bins 1 to levelCount - 1, by this.
	static constexpr float kDecay = 0.99f;

	// Texts and arc are kept for the description; the drawing does not use them.
	char titleText[20]{};
	char unitText[10]{};
	char scaleLabels[11][10]{};
	int32_t scaleLabelCount{0};
	double arcStart{0.};
	double arcEnd{0.};
	VSTGUI::CRect drawArea;
	float* inputLevels{nullptr};  // not owned
	float* outputLevels{nullptr}; // not owned; drawn
	int32_t levelCount{0};        // bins in both arrays; the fan needs at least 3

protected:
	~DemoGain_VectorMeter () noexcept override = default;
};

} // namespace Vst
} // namespace Steinberg
