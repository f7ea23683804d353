// DemoGain_StaticVectorImage: a decorative shape, a rectangle with one or two
// curved sides filled with a faint white gradient; it takes no input.
#pragma once

#include "vstgui/lib/controls/cbuttons.h"

namespace Steinberg
{
namespace Vst
{

class DemoGain_StaticVectorImage : public VSTGUI::CKickButton
{
public:
	DemoGain_StaticVectorImage (const VSTGUI::CRect& size, VSTGUI::IControlListener* listener,
	                            int32_t tag);

	void draw (VSTGUI::CDrawContext* context) override;

	VSTGUI::CRect drawArea;
	// 0: slope on the right rising to the top-right corner; 1: slope on the left falling from
	// the top-left corner; 2: both, hanging from the top edge; 3 and 4: 0 and 1 upside down.
	// Any other value draws kind 0.
	int32_t shapeKind{0};
	// The share of the width that one slope spans.
	float edgeFraction{0.3f};

protected:
	~DemoGain_StaticVectorImage () noexcept override = default;
};

} // namespace Vst
} // namespace Steinberg
