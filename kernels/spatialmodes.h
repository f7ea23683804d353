// The eleven spatial modes, one row each: what a mode filters, what it feeds
// its delay lines with, which taps it reads and how it forms its left and right
// results. The kernel (spatialkernel.cpp) generates each mode's sample loop and
// passes from its row; adding a mode means adding a row and listing it in
// ModeTable.
#pragma once

#include "kernels/spatialdelay.h"

#include <cstdint>
#include <tuple>

namespace Steinberg
{
namespace Vst
{

//------------------------------------------------------------------------
// What the parameters give for a whole block; the parameters do not change
// within a block, so neither do these.
struct BlockSetup
{
	int mode;                // 0 to 10, or kNoMode
	float amount;            // M
	float dry;               // 1 - M
	float widenAmount;       // M * fWiden
	float sideGain;          // 1 - 2 * M * fWiden
	float lfoIncrement;      // the oscillator's phase step
	float lfoDepth;          // M * fWiden * 0.3
	uint16_t spreadLength;   // fColor * 1500 + 50 samples
	uint16_t phaseLength;    // fColor * 2900 + 200 samples
	uint16_t delayLength;    // fWiden * 2900 + 1 samples
	uint16_t ambientSpacing; // fColor * 800 + 400 samples
	bool checkMono;
};

constexpr int kNoMode = -1;

//------------------------------------------------------------------------
// The pieces a row is made of.

// What goes through the crossover: nothing, the mid signal m = (L + R) / 2 or
// L through section A, or L through A and R through B side by side.
enum class Crossover
{
	None,
	Mid,
	Left,
	LeftAndRight,
};

// What a mode does with the delay lines: nothing; the single-tap step with its
// tap ignored or read (into tap1); or the ambient step, whose two tap sums
// come in tap1 (left) and tap2 (right).
enum class Delay
{
	None,
	SingleTapUnread,
	SingleTap,
	Ambient,
};

struct ModeRow
{
	Crossover crossover;
	bool allpass;    // the allpass step on the crossover's high band
	bool oscillator; // the oscillator step, giving gain
	Delay delay;
	uint16_t BlockSetup::*length; // the delay step's length or spacing
	bool lowAfterLoop;            // the results, formed after the filter loop, take the low band
};

// One sample's values as a mode's feed and mix see them (Value float), or four
// samples' in lanes (Value FloatLanes) where the results are formed after the
// filter loop. Where a mode's row does not produce a value it is zero.
template <typename Value>
struct SampleValuesOf
{
	Value L;
	Value R;
	Value m;        // (L + R) / 2
	Value low;      // low band of the crossover's input (m, or L)
	Value lowRight; // low band of R
	Value allpass;
	Value gain; // the oscillator's g
	Value tap1; // the single tap, or the left ambient sum
	Value tap2; // the right ambient sum
};
using SampleValues = SampleValuesOf<float>;

struct DelayFeed
{
	float line1;
	float line2; // ambient modes only
};

template <typename Value>
struct Results
{
	Value A;
	Value B;
};

//------------------------------------------------------------------------
// The rows. Each mode has a row, a feed (with a delay step) and a mix.

// "M->S Spread1": the high band of m, delayed, added to m on the left and
// taken from it on the right.
struct SpreadMode
{
	static constexpr ModeRow row{
	    Crossover::Mid, false, false, Delay::SingleTap, &BlockSetup::spreadLength, false};
	static DelayFeed feed (const SampleValues& v) { return {v.m - v.low, 0.f}; }
	template <typename V>
	static Results<V> mix (const BlockSetup& b, const SampleValuesOf<V>& v)
	{
		return {v.m + b.widenAmount * v.tap1, v.m - b.widenAmount * v.tap1};
	}
};

// "M->S Phase": the high band through the allpass, with the low band, on the
// left; m on the right. The delay line is written and not read.
struct PhaseMode
{
	static constexpr ModeRow row{Crossover::Mid,           true, false, Delay::SingleTapUnread,
	                             &BlockSetup::phaseLength, false};
	static DelayFeed feed (const SampleValues& v) { return {v.m - v.low, 0.f}; }
	template <typename V>
	static Results<V> mix (const BlockSetup& b, const SampleValuesOf<V>& v)
	{
		return {(v.allpass + v.low) * b.amount + b.dry * v.m, v.m};
	}
};

// "M->S EQ": the low band on the left and the high band on the right, each
// mixed with m.
struct EqMode
{
	static constexpr ModeRow row{Crossover::Mid, false, false, Delay::None, nullptr, false};
	template <typename V>
	static Results<V> mix (const BlockSetup& b, const SampleValuesOf<V>& v)
	{
		const float k = b.widenAmount;
		const V h = v.m - v.low;
		return {k * v.low + (1.f - k) * v.m, k * h + (1.f - k) * v.m};
	}
};

// "M->S Pan Above": the high band panned by the oscillator.
struct PanAboveMode
{
	static constexpr ModeRow row{Crossover::Mid, false, true, Delay::None, nullptr, true};
	template <typename V>
	static Results<V> mix (const BlockSetup& b, const SampleValuesOf<V>& v)
	{
		const V g = v.gain;
		const V h = v.m - v.low;
		return {(g * h + v.low) * b.amount + b.dry * v.m,
		        ((1.f - g * 0.5f) * 2.f * h + v.low) * b.amount + b.dry * v.m};
	}
};

// "M->S Pan Below": the low band panned by the oscillator.
struct PanBelowMode
{
	static constexpr ModeRow row{Crossover::Mid, false, true, Delay::None, nullptr, true};
	template <typename V>
	static Results<V> mix (const BlockSetup& b, const SampleValuesOf<V>& v)
	{
		const V g = v.gain;
		const V h = v.m - v.low;
		return {(g * v.low + h) * b.amount + b.dry * v.m,
		        ((1.f - g * 0.5f) * 2.f * v.low + h) * b.amount + b.dry * v.m};
	}
};

// "M->S Delay": the low band and the delayed high band on the left, m on the right.
struct MidDelayMode
{
	static constexpr ModeRow row{Crossover::Mid,           false, false, Delay::SingleTap,
	                             &BlockSetup::delayLength, true};
	static DelayFeed feed (const SampleValues& v) { return {v.m - v.low, 0.f}; }
	template <typename V>
	static Results<V> mix (const BlockSetup& b, const SampleValuesOf<V>& v)
	{
		return {(v.low + v.tap1) * b.amount + b.dry * v.m, v.m};
	}
};

// "M->S Ambient": the high band into both lines, the tap sums added to m.
struct MidAmbientMode
{
	static constexpr ModeRow row{
	    Crossover::Mid, false, false, Delay::Ambient, &BlockSetup::ambientSpacing, false};
	static DelayFeed feed (const SampleValues& v)
	{
		const float h = v.m - v.low;
		return {h, h};
	}
	template <typename V>
	static Results<V> mix (const BlockSetup& b, const SampleValuesOf<V>& v)
	{
		return {v.m + b.widenAmount * v.tap1, v.m + b.widenAmount * v.tap2};
	}
};

// "S->S Mid/Side": each side gets the other's high band, scaled by the side
// gain. The delay line is written and not read.
struct MidSideMode
{
	static constexpr ModeRow row{Crossover::LeftAndRight,  false, false, Delay::SingleTapUnread,
	                             &BlockSetup::phaseLength, false};
	static DelayFeed feed (const SampleValues& v) { return {v.L - v.low, 0.f}; }
	template <typename V>
	static Results<V> mix (const BlockSetup& b, const SampleValuesOf<V>& v)
	{
		const V hL = v.L - v.low;
		const V hR = v.R - v.lowRight;
		return {v.L + b.sideGain * hR, v.R + b.sideGain * hL};
	}
};

// "S->S Delay": L's low band and its delayed high band on the left, R as it is.
struct SideDelayMode
{
	static constexpr ModeRow row{Crossover::Left,          false, false, Delay::SingleTap,
	                             &BlockSetup::delayLength, true};
	static DelayFeed feed (const SampleValues& v) { return {v.L - v.low, 0.f}; }
	template <typename V>
	static Results<V> mix (const BlockSetup& b, const SampleValuesOf<V>& v)
	{
		return {(v.low + v.tap1) * b.amount + b.dry * v.L, v.R};
	}
};

// "S->S Ambient": the high bands of L and R into the two lines, the tap sums
// added to L and R.
struct SideAmbientMode
{
	static constexpr ModeRow row{Crossover::LeftAndRight,     false, false, Delay::Ambient,
	                             &BlockSetup::ambientSpacing, false};
	static DelayFeed feed (const SampleValues& v) { return {v.L - v.low, v.R - v.lowRight}; }
	template <typename V>
	static Results<V> mix (const BlockSetup& b, const SampleValuesOf<V>& v)
	{
		return {v.L + b.widenAmount * v.tap1, v.R + b.widenAmount * v.tap2};
	}
};

// "S->S Phase": L's high band through the allpass, with its low band, on the
// left; R as it is. The delay line is written and not read.
struct SidePhaseMode
{
	static constexpr ModeRow row{Crossover::Left,          true, false, Delay::SingleTapUnread,
	                             &BlockSetup::phaseLength, false};
	static DelayFeed feed (const SampleValues& v) { return {v.L - v.low, 0.f}; }
	template <typename V>
	static Results<V> mix (const BlockSetup& b, const SampleValuesOf<V>& v)
	{
		return {(v.allpass + v.low) * b.amount + b.dry * v.L, v.R};
	}
};

// A mode index outside 0 to 10: no filter, delay or oscillator step; A and B are 0.
struct NoMode
{
	static constexpr ModeRow row{Crossover::None, false, false, Delay::None, nullptr, false};
	template <typename V>
	static Results<V> mix (const BlockSetup&, const SampleValuesOf<V>&)
	{
		return {V{}, V{}};
	}
};

// The modes by index, as the "Mode" parameter lists them.
using ModeTable =
    std::tuple<SpreadMode, PhaseMode, EqMode, PanAboveMode, PanBelowMode, MidDelayMode,
               MidAmbientMode, MidSideMode, SideDelayMode, SideAmbientMode, SidePhaseMode>;

//------------------------------------------------------------------------
// What a row implies, and the checks that its pieces agree.
constexpr bool writesTaps (const ModeRow& r)
{
	return r.delay != Delay::None;
}
constexpr bool readsTaps (const ModeRow& r)
{
	return r.delay == Delay::SingleTap || r.delay == Delay::Ambient;
}

// Where the results are formed in a pass after the filter loop: after the taps
// are read, and after the sines of the oscillator's phases are taken.
constexpr bool mixesAfterLoop (const ModeRow& r)
{
	return readsTaps (r) || r.oscillator;
}

constexpr bool rowAgrees (const ModeRow& r)
{
	// A delay step has a length, and only the ambient step takes the spacing.
	return writesTaps (r) == (r.length != nullptr) &&
	       (r.delay == Delay::Ambient) == (r.length == &BlockSetup::ambientSpacing) &&
	       // The low band is kept only for results formed after the loop.
	       (!r.lowAfterLoop || mixesAfterLoop (r)) &&
	       // The allpass follows a single section; the side-by-side pair has none.
	       (!r.allpass || r.crossover == Crossover::Mid || r.crossover == Crossover::Left) &&
	       // Without a crossover there is nothing to filter, delay or pan.
	       (r.crossover != Crossover::None || (!r.allpass && !r.oscillator && !writesTaps (r)));
}

template <typename... Modes>
constexpr bool allRowsAgree (std::tuple<Modes...>*)
{
	return (rowAgrees (Modes::row) && ...);
}
static_assert (allRowsAgree (static_cast<ModeTable*> (nullptr)), "a mode's row contradicts itself");
static_assert (rowAgrees (NoMode::row), "a mode's row contradicts itself");
static_assert (std::tuple_size<ModeTable>::value == 11, "the Mode parameter lists eleven modes");

} // namespace Vst
} // namespace Steinberg
