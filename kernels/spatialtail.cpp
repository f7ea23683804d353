// How long the spatial kernels ring on after their input falls silent.

#include "kernels/spatialtail.h"

#include "kernels/spatialfilters.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Steinberg
{
namespace Vst
{

namespace
{

// The kernels' delay lengths are given in samples at 44,100 Hz.
constexpr double kReferenceRate = 44100.;
// What counts as rung out, for input within -1 to 1.
constexpr double kResidue = 1e-5;
// The crossover's lowest cutoff (Freq 0) and the allpass's lowest break (Widen 0), in Hz.
constexpr double kLowestCutoff = 100.;
constexpr double kLowestAllpassBreak = 22.05;
// The longest single tap (Widen 1: 2900 + 1) and the widest ambient spacing (Color 1:
// 800 + 400), in samples at the reference rate; the furthest ambient tap lies four
// spacings back.
constexpr double kLongestTap = 2901.;
constexpr double kWidestSpacing = 1200.;
constexpr double kAmbientSpacings = 4.;

// Samples until the ring of a first-order section (bilinear, break at `frequency`, held
// below Nyquist as the kernels hold it) falls from 1 below the residue.
double decaySamples (double frequency, double rate)
{
	const double fraction = std::min (frequency / rate, double (kHighestBreakOfRate));
	const double t = std::tan (kSpatialPi * fraction);
	const double pole = std::fabs ((1. - t) / (1. + t));
	if (!(pole > 0.))
		return 1.;
	if (!(pole < 1.)) // a break too low for the rate to resolve: no end to tell
		return std::numeric_limits<double>::infinity ();
	return std::ceil (std::log (kResidue) / std::log (pole));
}

} // namespace

//------------------------------------------------------------------------
uint32_t spatialTailSamples (double sampleRate)
{
	if (!(sampleRate > 0.))
		return 0;
	const double scale = sampleRate / kReferenceRate;
	const double longest = std::max ({kAmbientSpacings * std::ceil (kWidestSpacing * scale),
	                                  std::ceil (kLongestTap * scale),
	                                  decaySamples (kLowestAllpassBreak, sampleRate)});
	const double tail = longest + decaySamples (kLowestCutoff, sampleRate);
	constexpr double most = std::numeric_limits<uint32_t>::max ();
	return tail < most ? static_cast<uint32_t> (tail) : std::numeric_limits<uint32_t>::max ();
}

} // namespace Vst
} // namespace Steinberg
