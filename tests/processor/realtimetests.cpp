// AGain::process allocates, frees and locks nothing: a processing loop over every mode, both sample
// widths, bypassed and not, silent and not, with parameter and meter changes.

#include "tests/processor/processortesthelpers.h"
#include "tests/support/allocationcounter.h"

#include "entry/ids.h"

#include "gtest/gtest.h"

#include <cmath>

namespace Vastor
{
namespace Test
{
namespace
{

template <typename SampleT>
void fillSine (TestBlock<SampleT>& block, double phase)
{
	for (size_t c = 0; c < block.inputs.size (); ++c)
		for (size_t i = 0; i < block.inputs[c].size (); ++i)
			block.inputs[c][i] = static_cast<SampleT> (0.5 * std::sin (phase + 0.03 * i + c));
}

// One block with changes for most parameters; nothing here may allocate once the
// queues exist.
template <typename SampleT>
void runBlock (AGain& gain, TestBlock<SampleT>& block, int mode, bool bypass, bool silent,
               size_t& reportedQueues)
{
	block.clearChanges ();
	int32 index = 0;
	auto set = [&] (ParamID id, double value)
	{
		if (IParamValueQueue* queue = block.inChanges.addParameterData (id, index))
			queue->addPoint (0, value, index);
	};
	set (kModeId, mode / 10.);
	set (kWidenId, 0.05 * mode);
	set (kFreqId, 1. - 0.09 * mode);
	set (kDynamicId, mode % 2 ? 0.9 : 0.1);
	set (kFocusId, 0.3);
	set (kCheckMonoId, mode % 3 == 0 ? 1. : 0.);
	set (kBypassId, bypass ? 1. : 0.);
	set (kBypGroupId, 0.);
	set (kGroupId, 0.6);
	block.inBus.silenceFlags = silent ? 0x3 : 0;
	gain.process (block.data);
	reportedQueues += static_cast<size_t> (block.outChanges.getParameterCount ());
}

TEST (ProcessorRealtime, ProcessAllocatesAndLocksNothing)
{
	HostApplication host;
	auto gain32 = makeInitialisedGain (&host);
	auto gain64 = makeInitialisedGain (&host);
	for (auto* gain : {gain32.get (), gain64.get ()})
	{
		ProcessSetup setup{kRealtime, gain == gain32.get () ? kSample32 : kSample64, 256, 48000.};
		ASSERT_EQ (gain->setupProcessing (setup), kResultOk);
		ASSERT_EQ (gain->setActive (true), kResultOk);
	}
	TestBlock<float> block32 (256);
	TestBlock<double> block64 (256);
	// inPlace blocks too, so both buffer layouts run
	TestBlock<float> inPlace32 (256, 2, true);
	TestBlock<double> inPlace64 (256, 2, true);
	fillSine (block32, 0.);
	fillSine (block64, 0.);

	size_t reportedQueues = 0;
	size_t allocations = 0;
	size_t frees = 0;
	size_t locks = 0;
	{
		AllocationCounter counter;
		for (int round = 0; round < 2; ++round)
		{
			for (int mode = 0; mode <= 10; ++mode)
			{
				for (bool bypass : {false, true})
				{
					for (bool silent : {false, true})
					{
						runBlock (*gain32, block32, mode, bypass, silent, reportedQueues);
						runBlock (*gain64, block64, mode, bypass, silent, reportedQueues);
						runBlock (*gain32, inPlace32, mode, bypass, silent, reportedQueues);
						runBlock (*gain64, inPlace64, mode, bypass, silent, reportedQueues);
					}
				}
			}
		}
		allocations = counter.count ();
		frees = counter.frees ();
		locks = counter.locks ();
	}
	EXPECT_EQ (allocations, 0u);
	EXPECT_EQ (frees, 0u);
	EXPECT_EQ (locks, 0u);
	// the loop did report meters, so the output path ran
	EXPECT_GT (reportedQueues, 0u);

	// the counter itself works
	{
		AllocationCounter counter;
		int* volatile probe = new int (1);
		delete probe;
		EXPECT_EQ (counter.count (), 1u);
	}
}

} // namespace
} // namespace Test
} // namespace Vastor
