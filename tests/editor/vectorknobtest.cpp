// Vector knobs: the large knob's nose, shadow, compact face and texts; the small knob's
// shaded disc and rim.

#include "editor/demogainvectorknob.h"
#include "editor/demogainvectorknoba.h"
#include "editortestsupport.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstring>

namespace Steinberg
{
namespace Vst
{
namespace
{

using EditorTest::colourDistance;
using EditorTest::Render;
using VSTGUI::CColor;
using VSTGUI::CRect;

const CColor kTestBackground (180, 70, 70, 255); // differs from every colour the knobs use
const CColor kCap (52, 52, 52, 255);
constexpr double kDegree = 3.141592653589793 / 180.0;

// Knob (20, 20, 180, 180): W = H = 160, centre (100, 100).
const CRect kKnobRect (20, 20, 180, 180);
constexpr double kCx = 100, kCy = 100;

Render drawLargeKnob (float value, bool compact, bool withTexts, const char* pngName)
{
	Render render (200, 200, kTestBackground);
	auto knob = VSTGUI::owned (new DemoGain_VectorKnobA (kKnobRect, nullptr, 0, nullptr, nullptr,
	                                                     VSTGUI::CPoint (0, 0), 0));
	knob->compactFace = compact;
	if (withTexts)
	{
		std::strcpy (knob->titleText, "WIDEN");
		std::strcpy (knob->unitText, "%");
		for (int i = 0; i < 11; ++i)
			std::snprintf (knob->scaleLabels[i], sizeof (knob->scaleLabels[i]), "%d", i * 10);
	}
	else
	{
		knob->titleText[0] = 0;
		knob->unitText[0] = 0;
		knob->scaleLabelCount = 0;
	}
	knob->setValue (value);
	knob->draw (render.context ());
	render.finish ();
	render.savePng (pngName);
	return render;
}

// The pixel at distance r from the centre, turned by psi degrees clockwise from straight up.
CColor pixelAlong (const Render& render, double psiDegrees, double r)
{
	const double x = kCx + r * std::sin (psiDegrees * kDegree);
	const double y = kCy - r * std::cos (psiDegrees * kDegree);
	return render.pixel (static_cast<int> (std::floor (x)), static_cast<int> (std::floor (y)));
}

struct NoseCase
{
	float value;
	double noseDegrees; // clockwise from the top
	const char* png;
};

std::ostream& operator<< (std::ostream& os, const NoseCase& c)
{
	return os << "value " << c.value;
}

class LargeKnobNose : public ::testing::TestWithParam<NoseCase>
{
};

TEST_P (LargeKnobNose, PointsWhereTheValueTurnsIt)
{
	const auto& c = GetParam ();
	Render render = drawLargeKnob (c.value, false, false, c.png);

	// Nose radius 56, rims 36.8 and 40: at radius 48 only the nose is cap.
	EXPECT_LE (colourDistance (pixelAlong (render, c.noseDegrees, 48), kCap), 4);
	for (double other : {-150.0, 0.0, 150.0})
	{
		if (other == c.noseDegrees)
			continue;
		const CColor p = pixelAlong (render, other, 48);
		EXPECT_GT (p.red, 120) << "at " << other << " degrees";
	}
}

INSTANTIATE_TEST_SUITE_P (Values, LargeKnobNose,
                          ::testing::Values (NoseCase{0.f, -150.0, "knob_value0"},
                                             NoseCase{0.5f, 0.0, "knob_value05"},
                                             NoseCase{1.f, 150.0, "knob_value1"}));

TEST (LargeKnob, ShadowLiesLeftOfAndBelowTheCap)
{
	Render render = drawLargeKnob (0.5f, false, false, "knob_shadow");
	// Shadow offset 16: the shadow's nose tip region at (cx - 16, cy - 38) is darkened
	// background (alpha 40 of black), its mirror at (cx + 16, cy - 38) is plain background.
	const CColor shadowed = render.pixel (static_cast<int> (kCx - 16), static_cast<int> (kCy - 38));
	const CColor plain = render.pixel (static_cast<int> (kCx + 16), static_cast<int> (kCy - 38));
	EXPECT_LE (colourDistance (plain, kTestBackground), 1);
	EXPECT_NEAR (shadowed.red, 180 * (255 - 40) / 255.0, 2.0);
	EXPECT_NEAR (shadowed.green, 70 * (255 - 40) / 255.0, 2.0);
}

TEST (LargeKnob, CompactFaceDrawsTheCapSmaller)
{
	// b = 56 instead of 80: nose radius 39.2 instead of 56.
	Render full = drawLargeKnob (0.5f, false, false, "knob_full_face");
	Render compact = drawLargeKnob (0.5f, true, false, "knob_compact_face");
	EXPECT_LE (colourDistance (pixelAlong (full, 0, 45), kCap), 4);
	EXPECT_LE (colourDistance (pixelAlong (compact, 0, 45), kTestBackground), 1);
	EXPECT_LE (colourDistance (pixelAlong (compact, 0, 34), kCap), 4);
}

// True when some pixel of the box has the given property.
template <typename Pred>
bool anyPixel (const Render& render, int left, int top, int right, int bottom, Pred pred)
{
	for (int y = top; y < bottom; ++y)
		for (int x = left; x < right; ++x)
			if (pred (render.pixel (x, y)))
				return true;
	return false;
}

TEST (LargeKnob, DrawsCaptionUnitAndLabelsAtTheirBaselines)
{
	Render render = drawLargeKnob (0.f, false, true, "knob_texts");
	const auto isText = [] (const CColor& c) { return c.green > 150 && c.red > 150; };
	const auto isUnit = [] (const CColor& c) { return c.blue > c.red + 40; };

	// Caption baseline y = cy + 0.475 H = 176, unit baseline y = cy + 0.375 H = 160.
	EXPECT_TRUE (anyPixel (render, 70, 165, 130, 176, isText));
	EXPECT_FALSE (anyPixel (render, 70, 177, 130, 200, isText)); // nothing below the baseline
	EXPECT_TRUE (anyPixel (render, 85, 148, 115, 160, isUnit));
	EXPECT_FALSE (anyPixel (render, 0, 0, 200, 140, isUnit));

	// Label 5 ("50") at -90 degrees: baseline y = cy - 60 = 40, pushed left by sin 45 of its width.
	EXPECT_TRUE (anyPixel (render, 85, 28, 105, 40, isText));
	// Label 0 ("0") at -240 degrees: lower left, near (cx - 30, cy + 52).
	EXPECT_TRUE (anyPixel (render, 55, 140, 80, 161, isText));
	// Label 10 ("100") at 60 degrees: lower right, near (cx + 30, cy + 52), its text left of it.
	EXPECT_TRUE (anyPixel (render, 110, 140, 135, 161, isText));
}

TEST (LargeKnob, LabelCountOfOneOrBelowDrawsNoLabels)
{
	for (int32_t count : {1, 0, -3})
	{
		Render render (200, 200, kTestBackground);
		auto knob = VSTGUI::owned (new DemoGain_VectorKnobA (kKnobRect, nullptr, 0, nullptr,
		                                                     nullptr, VSTGUI::CPoint (0, 0), 0));
		knob->titleText[0] = 0;
		knob->unitText[0] = 0;
		knob->scaleLabelCount = count;
		knob->draw (render.context ());
		render.finish ();
		const auto isText = [] (const CColor& c) { return c.green > 150 && c.red > 150; };
		// Where label 5 would be.
		EXPECT_FALSE (anyPixel (render, 85, 28, 105, 40, isText)) << "count " << count;
	}
}

TEST (LargeKnob, ConstructorDefaults)
{
	auto knob = VSTGUI::owned (new DemoGain_VectorKnobA (kKnobRect, nullptr, 7, nullptr, nullptr,
	                                                     VSTGUI::CPoint (0, 0), 0));
	EXPECT_STREQ (knob->titleText, "GAIN");
	EXPECT_STREQ (knob->unitText, "dB");
	EXPECT_STREQ (knob->scaleLabels[0], "0");
	EXPECT_STREQ (knob->scaleLabels[10], "10");
	EXPECT_EQ (knob->scaleLabelCount, 11);
	EXPECT_DOUBLE_EQ (knob->arcStart, -4.0 * 3.141592653589793 / 3.0);
	EXPECT_DOUBLE_EQ (knob->arcEnd, 3.141592653589793 / 3.0);
	EXPECT_FALSE (knob->compactFace);
	EXPECT_EQ (knob->drawArea, kKnobRect);
	EXPECT_EQ (knob->getTag (), 7);
}

TEST (SmallKnob, ShadedDiscWithBlackRim)
{
	// Knob (10, 10, 34, 34): disc (11, 11, 33, 33), centre (22, 22), radius 11; shaded
	// from grey 90 at y = 10 to grey 60 at y = 34. Value 0 puts the handle to the lower left.
	Render render (44, 44, kTestBackground);
	auto knob = VSTGUI::owned (new DemoGain_VectorKnob (CRect (10, 10, 34, 34), nullptr, 0, nullptr,
	                                                    nullptr, VSTGUI::CPoint (0, 0), 0));
	knob->setValue (0.f);
	knob->draw (render.context ());
	render.finish ();
	render.savePng ("small_knob");

	const auto shadeAt = [] (int row) { return 90.0 - 30.0 * (row + 0.5 - 10) / 24.0; };
	const CColor upper = render.pixel (22, 14);
	const CColor lower = render.pixel (22, 30);
	EXPECT_NEAR (upper.red, shadeAt (14), 3.0);
	EXPECT_NEAR (upper.blue, shadeAt (14), 3.0);
	EXPECT_NEAR (lower.red, shadeAt (30), 3.0);
	EXPECT_GT (upper.red, lower.red + 10);

	// The rim: along the middle row the darkest pixel near each edge is far darker than the fill.
	const auto darkest = [&] (int from, int to)
	{
		int value = 255;
		for (int x = from; x <= to; ++x)
			value = std::min<int> (value, render.pixel (x, 22).green);
		return value;
	};
	EXPECT_LT (darkest (10, 12), 45);
	EXPECT_LT (darkest (32, 34), 45);
	// Outside the disc the background stays.
	EXPECT_LE (colourDistance (render.pixel (8, 22), kTestBackground), 1);
	EXPECT_LE (colourDistance (render.pixel (11, 11), kTestBackground),
	           40); // corner, outside the ellipse
}

TEST (SmallKnob, HandleFollowsTheValue)
{
	// CKnob's line handle from the centre towards the value's point on the knob.
	auto handlePixels = [] (float value)
	{
		Render render (44, 44, kTestBackground);
		auto knob = VSTGUI::owned (new DemoGain_VectorKnob (
		    CRect (10, 10, 34, 34), nullptr, 0, nullptr, nullptr, VSTGUI::CPoint (0, 0), 0));
		knob->setValue (value);
		knob->draw (render.context ());
		render.finish ();
		return std::make_pair (render.pixel (22, 14), render.pixel (17, 26));
	};
	const auto up = handlePixels (0.5f);  // handle straight up over (22, 14)
	const auto down = handlePixels (0.f); // handle to the lower left over (17, 26)
	EXPECT_GT (colourDistance (up.first, down.first), 30);
	EXPECT_GT (colourDistance (up.second, down.second), 30);
}

} // namespace
} // namespace Vst
} // namespace Steinberg
