// Polar level meter: background, circles, the fan of the output array and the decay.

#include "editor/demogainvectormeter.h"
#include "editortestsupport.h"

#include <gtest/gtest.h>

#include <ostream>

#include <array>
#include <cmath>

namespace Steinberg
{
namespace Vst
{
namespace
{

using EditorTest::brightness;
using EditorTest::colourDistance;
using EditorTest::Render;
using VSTGUI::CColor;
using VSTGUI::CRect;

const CColor kBlack (0, 0, 0, 255);
// The factory's meter: W = 350, H = 175, cx = 205, pad = 17.5, base point (205, 245).
const CRect kMeterRect (30, 80, 380, 255);

struct Levels
{
	std::array<float, 128> input{};
	std::array<float, 128> output{};
};

VSTGUI::SharedPointer<DemoGain_VectorMeter> makeMeter (Levels& levels, int32_t count = 128)
{
	auto meter = VSTGUI::owned (new DemoGain_VectorMeter (kMeterRect, nullptr, 10, nullptr, nullptr,
	                                                      VSTGUI::CPoint (0, 0), 0));
	meter->inputLevels = levels.input.data ();
	meter->outputLevels = levels.output.data ();
	meter->levelCount = count;
	return meter;
}

Render drawMeter (Levels& levels, const char* pngName = nullptr)
{
	Render render (420, 300, kBlack);
	render.draw (makeMeter (levels));
	render.finish ();
	if (pngName)
		render.savePng (pngName);
	return render;
}

bool isLine (const CColor& c)
{
	return brightness (c) > 120;
}

TEST (VectorMeter, BinSixtyThreeAtHalfLevelIsDrawnStraightUpTo157_5)
{
	Levels levels;
	levels.output[63] = 0.5f;
	Render render = drawMeter (levels, "meter_bin63");

	// A vertical line of width 3 from the base point (205, 245) to (205, 157.5).
	EXPECT_TRUE (isLine (render.pixel (205, 200)));
	EXPECT_TRUE (isLine (render.pixel (205, 158)));
	EXPECT_FALSE (isLine (render.pixel (205, 154)));
	EXPECT_FALSE (isLine (render.pixel (215, 200)));
	EXPECT_FALSE (isLine (render.pixel (195, 200)));
}

struct FanCase
{
	int bin;
	float level;
};

std::ostream& operator<< (std::ostream& os, const FanCase& c)
{
	return os << "bin " << c.bin << " at " << c.level;
}

class VectorMeterFan : public ::testing::TestWithParam<FanCase>
{
};

TEST_P (VectorMeterFan, BinPointLiesAtItsAngleAndLength)
{
	const auto& c = GetParam ();
	Levels levels;
	levels.output[c.bin] = c.level;
	Render render = drawMeter (levels);

	// Bin 1 leans 134.3 degrees (up and right), each bin turns 90/126 degrees further left.
	const double degrees = 135.0 - c.bin * 90.0 / 126.0;
	const double rad = degrees * 3.141592653589793 / 180.0;
	const double length = c.level;
	const double tipX = 205.0 - std::cos (rad) * length * 350.0;
	const double tipY = 245.0 - std::sin (rad) * length * 175.0;
	// Three quarters of the way out along the line.
	const double x = 205.0 + 0.75 * (tipX - 205.0);
	const double y = 245.0 + 0.75 * (tipY - 245.0);
	EXPECT_TRUE (isLine (render.pixel (static_cast<int> (x), static_cast<int> (y))))
	    << "near (" << x << ", " << y << ")";
	// The mirrored point on the other side of the vertical holds no line.
	EXPECT_FALSE (isLine (render.pixel (static_cast<int> (410.0 - x), static_cast<int> (y))));
}

INSTANTIATE_TEST_SUITE_P (Bins, VectorMeterFan,
                          ::testing::Values (FanCase{1, 0.5f}, FanCase{30, 0.4f},
                                             FanCase{100, 0.6f}, FanCase{127, 0.5f}));

TEST (VectorMeter, AllBinsZeroShowOnlyBackgroundCirclesAndFrame)
{
	Levels levels;
	Render render = drawMeter (levels, "meter_empty");

	// Inner area: (52, 52, 52) under the (233, 214, 144) wash of alpha 20.
	const double wash = 20.0 / 255.0;
	const CColor inner = render.pixel (205, 150);
	EXPECT_NEAR (inner.red, 52 + (233 - 52) * wash, 2.0);
	EXPECT_NEAR (inner.green, 52 + (214 - 52) * wash, 2.0);
	EXPECT_NEAR (inner.blue, 52 + (144 - 52) * wash, 2.0);
	// The strips of width pad (17.5) along the top and the right edge keep the translucent
	// first fill over the black page: only the wash shows.
	for (const auto& strip : {render.pixel (100, 88), render.pixel (372, 200)})
	{
		EXPECT_NEAR (strip.red, 233 * wash, 2.0);
		EXPECT_NEAR (strip.blue, 144 * wash, 2.0);
	}
	// Just inside the strip borders the dark fill starts.
	EXPECT_NEAR (render.pixel (100, 100).red, inner.red, 2.0);
	EXPECT_NEAR (render.pixel (358, 200).red, inner.red, 2.0);
	// The circles (radius 52.5 around (135, 276.875) and (275, 276.875)) add a faint yellow
	// at the bottom; between them nothing.
	EXPECT_GE (render.pixel (135, 245).red, inner.red + 4);
	EXPECT_GE (render.pixel (275, 245).red, inner.red + 4);
	EXPECT_LE (std::abs (render.pixel (205, 240).red - inner.red), 1);
	// The stroked frame.
	EXPECT_TRUE (isLine (render.pixel (30, 150)));
	EXPECT_TRUE (isLine (render.pixel (205, 80)));
	// No fan above the base point.
	EXPECT_FALSE (isLine (render.pixel (205, 230)));
	// Outside the view nothing is drawn.
	EXPECT_EQ (colourDistance (render.pixel (205, 270), kBlack), 0);
}

TEST (VectorMeter, EveryDrawDecaysBothArraysByOnePercent)
{
	Levels levels;
	levels.input.fill (1.f);
	levels.output.fill (1.f);
	levels.input[0] = 0.7f;
	levels.output[0] = 0.25f;
	auto meter = makeMeter (levels);
	Render render (420, 300, kBlack);
	for (int i = 0; i < 100; ++i)
		render.draw (meter);
	render.finish ();

	const double expected = std::pow (0.99, 100); // 0.366
	for (int bin : {1, 63, 127})
	{
		EXPECT_NEAR (levels.input[bin], expected, 1e-4) << "bin " << bin;
		EXPECT_NEAR (levels.output[bin], expected, 1e-4) << "bin " << bin;
	}
	// Bin 0 is never drawn and never decayed.
	EXPECT_EQ (levels.input[0], 0.7f);
	EXPECT_EQ (levels.output[0], 0.25f);
}

TEST (VectorMeter, FewerThanThreeBinsDrawNoFanAndDecayNothing)
{
	for (int32_t count : {0, 1, 2})
	{
		Levels levels;
		levels.output.fill (0.5f);
		levels.input.fill (0.5f);
		auto meter = makeMeter (levels, count);
		Render render (420, 300, kBlack);
		render.draw (meter);
		render.finish ();
		EXPECT_EQ (levels.output[1], 0.5f) << "count " << count;
		EXPECT_EQ (levels.input[1], 0.5f) << "count " << count;
		EXPECT_FALSE (isLine (render.pixel (205, 200))) << "count " << count;
	}
}

TEST (VectorMeter, ValueDoesNotChangeThePicture)
{
	Levels a;
	Levels b;
	a.output[40] = b.output[40] = 0.6f;
	auto first = makeMeter (a);
	auto second = makeMeter (b);
	first->setValue (0.f);
	second->setValue (1.f);
	Render ra (420, 300, kBlack);
	Render rb (420, 300, kBlack);
	ra.draw (first);
	rb.draw (second);
	ra.finish ();
	rb.finish ();
	int differing = 0;
	for (int y = 0; y < 300; y += 2)
		for (int x = 0; x < 420; x += 2)
			differing += colourDistance (ra.pixel (x, y), rb.pixel (x, y)) != 0;
	EXPECT_EQ (differing, 0);
}

} // namespace
} // namespace Vst
} // namespace Steinberg
