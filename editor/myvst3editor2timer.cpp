// myVST3Editor2 timer: the group bypass push and the polar level update.

#include "controller/againcontroller.h"
#include "editor/myvst3editor2.h"
#include "entry/ids.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/cvstguitimer.h"

#include <cmath>

namespace Steinberg
{
namespace Vst
{

namespace
{

constexpr uint32_t kGroupPushInterval = 20; // ms
constexpr uint32_t kPolarInterval = 100;    // ms
constexpr double kPi = 3.141592653589793;
constexpr double kBinsPerRadian = 40.42535554534142; // 127 / pi

// Writes the point (level, balance) into the bin of its direction; the bin keeps its length.
void storePolarPoint (EditController& controller, ParamID levelId, ParamID balanceId,
                      float (&bins)[128])
{
	const float x = static_cast<float> (controller.getParamNormalized (levelId));
	const float y = static_cast<float> (controller.getParamNormalized (balanceId) * 2.0 - 1.0);
	const float r = std::sqrt (y * y + x * x);
	const float a = r > 0.0001f ? std::acos (y / r) : static_cast<float> (kPi / 2.0);
	const float d = static_cast<float> (kPi - static_cast<double> (a));
	const double bin = static_cast<double> (d) * kBinsPerRadian;
	// Truncated toward zero (a tiny negative d is bin 0); a length that is not a number
	// fails the test above and lands in the middle bin.
	if (bin > -1.0 && bin < 128.0)
		bins[static_cast<int32> (bin)] = r;
}

} // namespace

//------------------------------------------------------------------------
VSTGUI::CMessageResult myVST3Editor2::notify (VSTGUI::CBaseObject* sender, const char* message)
{
	if (message == VSTGUI::CVSTGUITimer::kMsgTimer)
	{
		if (auto* editorFrame = getFrame ())
			timerTick (editorFrame->getTicks ());
	}
	return VST3Editor::notify (sender, message);
}

//------------------------------------------------------------------------
void myVST3Editor2::timerTick (uint64_t now)
{
	const auto nowLow = static_cast<uint32_t> (now);
	// Unsigned 32-bit difference: stays right when the count passes a multiple of 2^32 ms.
	const uint32_t elapsed = nowLow - lastTick;

	if (auto* editController = getController ())
	{
		if (elapsed >= kGroupPushInterval)
		{
			const int32_t g = currentGroup ();
			if (g >= 0)
			{
				// The parameter follows the group's value when that differs: another instance
				// (its window or its host) has set the group's value, or the Group has
				// changed. Setting the parameter sets the group's value (see the controller),
				// so a value this host has set is never taken back here; the table holds it
				// in single precision. The host hears of it only when the parameter changes:
				// an edit on every tick would mark its session modified all the time.
				const double held = editController->getParamNormalized (kBypGroupId);
				if (groupBypass[g] != static_cast<float> (held))
				{
					editController->beginEdit (kBypGroupId);
					editController->setParamNormalized (kBypGroupId,
					                                    static_cast<double> (groupBypass[g]));
					editController->performEdit (kBypGroupId,
					                             editController->getParamNormalized (kBypGroupId));
					editController->endEdit (kBypGroupId);
				}
			}
		}
		if (elapsed >= kPolarInterval)
		{
			if (auto* gainController = dynamic_cast<AGainController*> (editController))
			{
				storePolarPoint (*editController, kInLevelLId, kInLevelRId,
				                 gainController->inputPolar);
				storePolarPoint (*editController, kTrafoLevelLId, kTrafoLevelRId,
				                 gainController->trafoPolar);
			}
		}
	}
	lastTick = nowLow;
}

} // namespace Vst
} // namespace Steinberg
