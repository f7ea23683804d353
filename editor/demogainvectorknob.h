// DemoGain_VectorKnob: the small knob, a shaded disc with a black rim under
// CKnob's own handle.
#pragma once

#include "vstgui/lib/controls/cknob.h"

namespace Steinberg
{
namespace Vst
{

class DemoGain_VectorKnob : public VSTGUI::CKnob
{
public:
	DemoGain_VectorKnob (const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, int32_t tag,
	                     VSTGUI::CBitmap* background, VSTGUI::CBitmap* handle,
	                     const VSTGUI::CPoint& offset = VSTGUI::CPoint (0, 0),
	                     int32_t drawStyle = kLegacyHandleLineDrawing);

	void draw (VSTGUI::CDrawContext* context) override;

	VSTGUI::CRect drawArea;

protected:
	~DemoGain_VectorKnob () noexcept override = default;
};

} // namespace Vst
} // namespace Steinberg
