// Decorative shapes: outline, filled and clear sides, gradient direction.

#include "editor/demogainstaticvectorimage.h"
#include "editortestsupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Steinberg
{
namespace Vst
{
namespace
{

using EditorTest::Render;
using VSTGUI::CColor;
using VSTGUI::CPoint;
using VSTGUI::CRect;

// Opaque black background, so a pixel's red channel equals the grey drawn onto it.
const CColor kBlack (0, 0, 0, 255);
// On black, the white gradient from alpha 0 to alpha 45 gives a grey of 45 * t at position t.
constexpr double kBrightest = 45.0;

struct Bezier
{
	CPoint p0, c1, c2, p3;

	// Cubic Bernstein form: t = 0 gives p0, t = 1 gives p3, and the control points only pull the
	// curve between them.
	CPoint at (double t) const
	{
		const double u = 1.0 - t;
		const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
		return CPoint (w0 * p0.x + w1 * c1.x + w2 * c2.x + w3 * p3.x,
		               w0 * p0.y + w1 * c1.y + w2 * c2.y + w3 * p3.y);
	}

	// x of the curve where it crosses height y (the curves here run monotonically in y).
	double xAtY (double y) const
	{
		// Samples 20001 points and keeps the x of the point whose y is closest. This needs the
		// curve to cross each height once, and its precision is about 1/20000 of the curve.
		double bestX = p0.x;
		double bestDistance = 1e9;
		for (int i = 0; i <= 20000; ++i)
		{
			const CPoint p = at (i / 20000.0);
			if (std::fabs (p.y - y) < bestDistance)
			{
				bestDistance = std::fabs (p.y - y);
				bestX = p.x;
			}
		}
		return bestX;
	}
};

struct ShapeCase
{
	const char* name;
	CRect rect;
	int32_t kind;
	float fraction;
	Bezier slope; // worked out by hand from the outline description
	bool filledLeftOfSlope;
	bool brightAtBottom;
};

// Each slope starts or ends fraction times the width away from a side. For example, 0.3 × 248 =
// 74.4 gives 173.6 for staticlabel1, and 0.35 × 240 = 84 gives 644 for staticlabel2. Its control
// points lie 50 units along from its ends.
const ShapeCase kShapeCases[] = {
    {"staticlabel1",
     CRect (0, 0, 248, 38),
     0,
     0.3f,
     {CPoint (173.6, 38), CPoint (223.6, 38), CPoint (198, 0), CPoint (248, 0)},
     true,
     true},
    {"staticlabel4",
     CRect (550, 0, 800, 38),
     1,
     0.3f,
     {CPoint (550, 0), CPoint (600, 0), CPoint (575, 38), CPoint (625, 38)},
     false,
     true},
    {"staticlabel3",
     CRect (0, 580, 290, 620),
     3,
     0.4f,
     {CPoint (174, 580), CPoint (224, 580), CPoint (240, 620), CPoint (290, 620)},
     true,
     false},
    // The slope spans only 84 units, so its control points cross.
    {"staticlabel2",
     CRect (560, 580, 800, 620),
     4,
     0.35f,
     {CPoint (560, 620), CPoint (610, 620), CPoint (594, 580), CPoint (644, 580)},
     false,
     false},
};

// Draws a single shape onto a fresh black canvas, 800 by 695 unless another size is given. Kind
// and fraction are set on the view before its one draw.
Render drawShape (const CRect& rect, int32_t kind, float fraction, int width = 800,
                  int height = 695)
{
	Render render (width, height, kBlack);
	auto shape = VSTGUI::owned (new DemoGain_StaticVectorImage (rect, nullptr, 15));
	shape->shapeKind = kind;
	shape->edgeFraction = fraction;
	shape->draw (render.context ());
	render.finish ();
	return render;
}

// Expected grey at the centre of pixel row y inside the shape.
double expectedGrey (const ShapeCase& c, int y)
{
	// Uses the centre of the pixel row. For staticlabel1, row 8 gives t = 8.5 / 38 ≈ 0.224 and a
	// grey of about 10.1.
	const double yc = y + 0.5;
	const double t = c.brightAtBottom ? (yc - c.rect.top) / c.rect.getHeight ()
	                                  : (c.rect.bottom - yc) / c.rect.getHeight ();
	return kBrightest * t;
}

class ShapeOutline : public ::testing::TestWithParam<ShapeCase>
{
};

TEST_P (ShapeOutline, FillsOneSideOfTheSlopeAndLeavesTheOtherClear)
{
	const auto& c = GetParam ();
	Render render = drawShape (c.rect, c.kind, c.fraction);
	render.savePng (std::string ("shape_") + c.name);

	// Three rows are checked: 8 below the top, the middle and 8 above the bottom. At each, one
	// pixel 10 units inside the fill must match the gradient within 2, and one 10 units on the
	// clear side must stay at 1 or below.
	for (int y :
	     {static_cast<int> (c.rect.top) + 8, static_cast<int> (c.rect.top + c.rect.bottom) / 2,
	      static_cast<int> (c.rect.bottom) - 8})
	{
		const double slopeX = c.slope.xAtY (y + 0.5);
		const int filledX = static_cast<int> (c.filledLeftOfSlope ? slopeX - 10 : slopeX + 10);
		const int clearX = static_cast<int> (c.filledLeftOfSlope ? slopeX + 10 : slopeX - 10);
		SCOPED_TRACE (testing::Message () << "row " << y << ", slope at x " << slopeX);
		EXPECT_NEAR (render.pixel (filledX, y).red, expectedGrey (c, y), 2.0);
		EXPECT_LE (render.pixel (clearX, y).red, 1);
	}
}

TEST_P (ShapeOutline, GradientIsClearAtOneEdgeAndBrightestAtTheOther)
{
	const auto& c = GetParam ();
	Render render = drawShape (c.rect, c.kind, c.fraction);

	// A column along the straight side, well inside the fill.
	const int x = static_cast<int> (c.filledLeftOfSlope ? c.rect.left + 10 : c.rect.right - 10);
	// Rows 1 and height − 2 sit just inside the edges. For staticlabel1 they expect about 45 × 1.5
	// / 38 ≈ 1.8 and 45 × 36.5 / 38 ≈ 43.2.
	const int topRow = static_cast<int> (c.rect.top) + 1;
	const int bottomRow = static_cast<int> (c.rect.bottom) - 2;
	const auto top = render.pixel (x, topRow).red;
	const auto bottom = render.pixel (x, bottomRow).red;
	EXPECT_NEAR (top, expectedGrey (c, topRow), 2.0);
	EXPECT_NEAR (bottom, expectedGrey (c, bottomRow), 2.0);
	if (c.brightAtBottom)
	{
		// A gap of more than 30 shows the gradient's direction, beyond the tolerance of 2.
		EXPECT_GT (bottom, top + 30);
	}
	else
	{
		EXPECT_GT (top, bottom + 30);
	}
	// Outside the view nothing is drawn.
	if (c.rect.top > 0)
	{
		EXPECT_EQ (render.pixel (x, static_cast<int> (c.rect.top) - 2).red, 0);
	}
	if (c.rect.bottom < 695)
	{
		EXPECT_EQ (render.pixel (x, static_cast<int> (c.rect.bottom) + 1).red, 0);
	}
}

// Each instance is named after its case, which also names its saved picture.
INSTANTIATE_TEST_SUITE_P (FactoryShapes, ShapeOutline, ::testing::ValuesIn (kShapeCases),
                          [] (const auto& row) { return std::string (row.param.name); });

TEST (ShapeKinds, ValuesOutsideOneToFourDrawKindZero)
{
	const CRect rect (0, 0, 248, 38);
	Render reference = drawShape (rect, 0, 0.3f, 260, 50);
	// Kinds outside 1 to 4 must match kind 0 pixel for pixel.
	for (int32_t kind : {5, -1, 1000})
	{
		Render other = drawShape (rect, kind, 0.3f, 260, 50);
		int differing = 0;
		for (int y = 0; y < 50; ++y)
			for (int x = 0; x < 260; ++x)
				differing +=
				    EditorTest::colourDistance (reference.pixel (x, y), other.pixel (x, y)) != 0;
		EXPECT_EQ (differing, 0) << "kind " << kind;
	}
	// And kind 1 does differ, so the comparison can fail.
	Render kindOne = drawShape (rect, 1, 0.3f, 260, 50);
	EXPECT_NE (kindOne.pixel (10, 30).red, reference.pixel (10, 30).red);
}

TEST (ShapeKinds, KindTwoHangsFromTheTopEdge)
{
	// (0, 0, 400, 40) with f = 0.3: slopes end at x 120 and 280 on the bottom edge.
	Render render = drawShape (CRect (0, 0, 400, 40), 2, 0.3f, 400, 60);
	render.savePng ("shape_kind2");
	// Pixel (200, 36) lies between the slopes' bottom ends at 120 and 280, so it is filled, with
	// grey rising downward: 45 × 36.5 / 40 ≈ 41.1. Pixels at x 5 and 395 lie outside both slopes.
	EXPECT_NEAR (render.pixel (200, 36).red, kBrightest * 36.5 / 40, 2.0);
	EXPECT_LE (render.pixel (5, 36).red, 1);
	EXPECT_LE (render.pixel (395, 36).red, 1);
	EXPECT_NEAR (render.pixel (200, 2).red, kBrightest * 2.5 / 40, 2.0);
}

TEST (ShapeKinds, NextDrawFollowsTheNewViewSize)
{
	Render render (400, 100, kBlack);
	auto shape =
	    VSTGUI::owned (new DemoGain_StaticVectorImage (CRect (0, 0, 100, 40), nullptr, 15));
	// The new size must move drawArea. The old place at (20, 36) must stay clear, while row 86
	// lies 36 rows into the new view and expects 45 × 36.5 / 40.
	shape->setViewSize (CRect (200, 50, 400, 90));
	shape->draw (render.context ());
	render.finish ();
	EXPECT_EQ (shape->drawArea, CRect (200, 50, 400, 90));
	EXPECT_LE (render.pixel (20, 36).red, 1);
	EXPECT_NEAR (render.pixel (210, 86).red, kBrightest * 36.5 / 40, 2.0);
}

} // namespace
} // namespace Vst
} // namespace Steinberg
