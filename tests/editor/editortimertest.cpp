// The editor timer: group bypass push, polar level update, intervals and tick wrap.

#include "editortestsupport.h"
#include "entry/ids.h"

#include "vstgui/lib/cvstguitimer.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace Steinberg
{
namespace Vst
{
namespace
{

class EditorTimer : public EditorTest::EditorFixture
{
protected:
	// Level 0.5 at balance 0.75 on both pairs: the point goes to bin 95.
	void setMeters ()
	{
		controller->setParamNormalized (kInLevelLId, 0.5);
		controller->setParamNormalized (kInLevelRId, 0.75);
		controller->setParamNormalized (kTrafoLevelLId, 0.5);
		controller->setParamNormalized (kTrafoLevelRId, 0.75);
	}

	void clearRecords ()
	{
		controller.handler.clear ();
		std::fill (std::begin (controller->inputPolar), std::end (controller->inputPolar), 0.f);
		std::fill (std::begin (controller->trafoPolar), std::end (controller->trafoPolar), 0.f);
	}

	// Gives the current group a value the parameter does not hold, so that the next group
	// step has something to report.
	void armGroupPush ()
	{
		const int32_t g = editor->currentGroup ();
		ASSERT_GE (g, 0);
		groupBypass[g] = controller->getParamNormalized (kBypGroupId) > 0.5 ? 0.f : 1.f;
	}

	bool pushed () const { return !controller.handler.editsOf (kBypGroupId).empty (); }
	bool polarWritten () const
	{
		return controller->inputPolar[95] != 0.f && controller->trafoPolar[95] != 0.f;
	}
};

struct IntervalCase
{
	uint32_t elapsed;
	bool push;
	bool polar;
};

std::ostream& operator<< (std::ostream& os, const IntervalCase& c)
{
	return os << c.elapsed << " ms";
}

class EditorTimerInterval : public EditorTimer, public ::testing::WithParamInterface<IntervalCase>
{
};

TEST_P (EditorTimerInterval, RunsEachStepOnlyAfterItsInterval)
{
	const auto& c = GetParam ();
	setMeters ();
	editor->timerTick (5000);
	clearRecords ();
	armGroupPush ();

	editor->timerTick (5000 + c.elapsed);
	EXPECT_EQ (pushed (), c.push);
	EXPECT_EQ (polarWritten (), c.polar);
	EXPECT_EQ (editor->lastTick, 5000 + c.elapsed);
}

INSTANTIATE_TEST_SUITE_P (
    Intervals, EditorTimerInterval,
    ::testing::Values (IntervalCase{0, false, false}, IntervalCase{15, false, false},
                       IntervalCase{19, false, false}, IntervalCase{20, true, false},
                       IntervalCase{50, true, false}, IntervalCase{99, true, false},
                       IntervalCase{100, true, true}, IntervalCase{1000, true, true}));

TEST_F (EditorTimer, FirstTickAfterConstructionRunsBoth)
{
	setMeters ();
	EXPECT_EQ (editor->lastTick, 0u);
	armGroupPush ();
	editor->timerTick (100);
	EXPECT_TRUE (pushed ());
	EXPECT_TRUE (polarWritten ());
}

TEST_F (EditorTimer, IntervalCountsFromThePreviousNotificationNotFromTheLastStep)
{
	setMeters ();
	editor->timerTick (5000);
	clearRecords ();
	armGroupPush ();
	editor->timerTick (5015); // nothing runs, but the tick is kept
	editor->timerTick (5030); // 15 after the previous one: still nothing
	EXPECT_FALSE (pushed ());
	editor->timerTick (5050);
	EXPECT_TRUE (pushed ());
	EXPECT_FALSE (polarWritten ());
}

TEST_F (EditorTimer, TickCountPassing2To32StillGivesTheRightInterval)
{
	setMeters ();
	const uint64_t wrap = uint64_t (1) << 32;
	editor->timerTick (wrap - 50);
	EXPECT_EQ (editor->lastTick, static_cast<uint32_t> (wrap - 50));
	clearRecords ();
	armGroupPush ();
	editor->timerTick (wrap + 50);
	EXPECT_EQ (controller.handler.editsOf (kBypGroupId).size (), 1u);
	EXPECT_TRUE (polarWritten ());
	EXPECT_EQ (editor->lastTick, 50u);

	// 2^32 + 60 is only 10 after it.
	clearRecords ();
	armGroupPush ();
	editor->timerTick (wrap + 60);
	EXPECT_FALSE (pushed ());
}

struct GroupCase
{
	double groupNormalized;
	int entry;
};

std::ostream& operator<< (std::ostream& os, const GroupCase& c)
{
	return os << "group " << c.entry;
}

class EditorTimerGroup : public EditorTimer, public ::testing::WithParamInterface<GroupCase>
{
};

TEST_P (EditorTimerGroup, ReportsTheBypassOfTheCurrentGroupOnlyWhenTheParameterChanges)
{
	const auto& c = GetParam ();
	groupBypass[c.entry] = 1.f;
	controller->setParamNormalized (kGroupId, c.groupNormalized);

	for (uint64_t t : {1000, 1020, 1040, 1060})
		editor->timerTick (t);
	// One edit, begun and ended: the host would see the same value at the later steps.
	EXPECT_EQ (controller.handler.editsOf (kBypGroupId), std::vector<ParamValue>{1.0});
	EXPECT_EQ (controller->getParamNormalized (kBypGroupId), 1.0);
	EXPECT_EQ (controller.handler.calls,
	           (std::vector<std::string>{"begin 31", "perform 31", "end 31"}));

	// Every other entry is 0: another group brings the parameter back to 0, once.
	controller->setParamNormalized (kGroupId, c.entry == 0 ? 1.0 : 0.0);
	editor->timerTick (1080);
	editor->timerTick (1100);
	EXPECT_EQ (controller.handler.editsOf (kBypGroupId), (std::vector<ParamValue>{1.0, 0.0}));
}

// A value the host sets becomes the group's value: the timer does not take it back.
TEST_P (EditorTimerGroup, AValueTheHostSetsHoldsAndBecomesTheGroupsValue)
{
	const auto& c = GetParam ();
	groupBypass[c.entry] = 1.f;
	controller->setParamNormalized (kGroupId, c.groupNormalized);
	editor->timerTick (1000);
	controller.handler.clear ();

	// The host's automation sets 0, then 1, a value between the list's entries, and 0 again.
	uint64_t now = 1000;
	for (double hostValue : {0.0, 1.0, 0.3, 0.0})
	{
		controller->setParamNormalized (kBypGroupId, hostValue);
		for (int i = 0; i < 3; ++i)
			editor->timerTick (now += 20);
		EXPECT_EQ (controller->getParamNormalized (kBypGroupId), hostValue);
		EXPECT_EQ (groupBypass[c.entry], static_cast<float> (hostValue));
	}
	EXPECT_TRUE (controller.handler.calls.empty ()) << "nothing goes back to the host";
	for (int g = 0; g < 4; ++g)
	{
		if (g != c.entry)
		{
			EXPECT_EQ (groupBypass[g], 0.f) << "group " << g;
		}
	}
}

// A host value out of range is held as the nearer end, in the parameter and in the group; one
// that is no number is refused and changes neither.
TEST_F (EditorTimer, HostValuesOutOfRangeOrNoNumberForGroupBypass)
{
	const double nan = std::numeric_limits<double>::quiet_NaN ();
	const double inf = std::numeric_limits<double>::infinity ();
	const struct
	{
		double written;
		double held;
	} cases[] = {{1.5, 1.0}, {-2.0, 0.0}, {inf, 0.0}, {1e300, 1.0}, {nan, 1.0}, {-inf, 1.0}};
	controller->setParamNormalized (kGroupId, 2.0 / 3.0);
	uint64_t now = 1000;
	for (const auto& c : cases)
	{
		SCOPED_TRACE (c.written);
		controller->setParamNormalized (kBypGroupId, c.written);
		editor->timerTick (now += 20);
		EXPECT_EQ (controller->getParamNormalized (kBypGroupId), c.held);
		EXPECT_EQ (groupBypass[2], static_cast<float> (c.held));
	}
	EXPECT_TRUE (controller.handler.calls.empty ());
}

INSTANTIATE_TEST_SUITE_P (Groups, EditorTimerGroup,
                          ::testing::Values (GroupCase{0.0, 0}, GroupCase{1.0 / 3.0, 1},
                                             GroupCase{2.0 / 3.0, 2}, GroupCase{1.0, 3}));

struct BinCase
{
	double level;
	double balance;
	int bin;
};

std::ostream& operator<< (std::ostream& os, const BinCase& c)
{
	return os << "level " << c.level << ", balance " << c.balance << ", bin " << c.bin;
}

class EditorTimerBins : public EditorTimer, public ::testing::WithParamInterface<BinCase>
{
};

TEST_P (EditorTimerBins, PointGoesToTheBinOfItsDirectionWithItsLength)
{
	const auto& c = GetParam ();
	controller->setParamNormalized (kInLevelLId, c.level);
	controller->setParamNormalized (kInLevelRId, c.balance);
	// The output pair holds a fixed point of its own (straight along +y: bin 127, length 1),
	// so a mix-up of the pairs shows.
	controller->setParamNormalized (kTrafoLevelLId, 0.0);
	controller->setParamNormalized (kTrafoLevelRId, 1.0);
	editor->timerTick (1000);

	const double y = c.balance * 2.0 - 1.0;
	const double r = std::sqrt (c.level * c.level + y * y);
	EXPECT_NEAR (controller->inputPolar[c.bin], r, 1e-6);
	EXPECT_EQ (controller->trafoPolar[127], 1.f);
	for (int i = 0; i < 128; ++i)
	{
		if (i != c.bin)
		{
			EXPECT_EQ (controller->inputPolar[i], 0.f) << "input bin " << i;
		}
		if (i != 127)
		{
			EXPECT_EQ (controller->trafoPolar[i], 0.f) << "output bin " << i;
		}
	}
}

// Bins worked out by hand: 127 (pi - acos (y / r)) / pi truncated, 63 for a centred balance
// and for lengths of 0.0001 or less.
INSTANTIATE_TEST_SUITE_P (Points, EditorTimerBins,
                          ::testing::Values (BinCase{0.0, 0.0, 0}, BinCase{0.0, 1.0, 127},
                                             BinCase{0.5, 0.75, 95}, BinCase{0.3, 0.2, 18},
                                             BinCase{1.0, 0.5, 63}, BinCase{0.00005, 0.5, 63}));

TEST_F (EditorTimer, TinyLengthAwayFromTheCentreStillGoesToTheMiddleBin)
{
	// Length 0.00008 pointing straight along -y would be bin 0 if its direction were used.
	controller->setParamNormalized (kInLevelLId, 0.0);
	controller->setParamNormalized (kInLevelRId, 0.5 - 0.00004);
	editor->timerTick (1000);
	EXPECT_NEAR (controller->inputPolar[63], 0.00008, 1e-6);
	EXPECT_EQ (controller->inputPolar[0], 0.f);
}

TEST_F (EditorTimer, NotifyRunsTheStepsOnlyForTheTimerMessage)
{
	setMeters ();
	// Without a frame there is no tick count: nothing runs.
	editor->notify (nullptr, VSTGUI::CVSTGUITimer::kMsgTimer);
	EXPECT_FALSE (pushed ());

	ASSERT_TRUE (editor->buildWithoutWindow ());
	controller.handler.clear ();
	armGroupPush ();
	// A message with the same text but another address is not the timer's.
	const char otherMessage[] = "timer fired";
	editor->notify (nullptr, otherMessage);
	editor->notify (nullptr, "something else");
	EXPECT_FALSE (pushed ());

	// The frame's tick count (milliseconds since start) is far past 100 after lastTick 0.
	editor->notify (nullptr, VSTGUI::CVSTGUITimer::kMsgTimer);
	EXPECT_TRUE (pushed ());
	EXPECT_TRUE (polarWritten ());
	EXPECT_NE (editor->lastTick, 0u);
}

} // namespace
} // namespace Vst
} // namespace Steinberg
