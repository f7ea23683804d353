// A processor of the bundle as a host runs it: set up for blocks of one sample width at a
// rate, active and processing, and set up and activated again at another rate.
#pragma once

#include "tests/host/hostfixture.h"
#include "tests/processor/testblock.h"

#include "gtest/gtest.h"

namespace Vastor
{
namespace Test
{

template <typename SampleT>
constexpr int32 sampleSizeOf ()
{
	return sizeof (SampleT) == sizeof (float) ? kSample32 : kSample64;
}

template <typename SampleT>
struct ActiveProcessor
{
	explicit ActiveProcessor (double rate = 44100., int32 maxBlock = 128)
	{
		EXPECT_TRUE (pair.valid ());
		if (pair.valid ())
			start (rate, maxBlock);
	}
	~ActiveProcessor ()
	{
		if (pair.valid ())
			stop ();
	}

	// Deactivation, a new set-up and activation, as a host does for a new rate or block size.
	void restart (double rate, int32 maxBlock = 128)
	{
		stop ();
		start (rate, maxBlock);
	}

	tresult process (TestBlock<SampleT>& block) { return pair.processor->process (block.data); }

	PluginPair pair;

private:
	void start (double rate, int32 maxBlock)
	{
		ProcessSetup setup{kRealtime, sampleSizeOf<SampleT> (), maxBlock, rate};
		EXPECT_EQ (pair.processor->setupProcessing (setup), kResultOk);
		EXPECT_EQ (pair.component->setActive (true), kResultOk);
		pair.processor->setProcessing (true);
	}
	void stop ()
	{
		pair.processor->setProcessing (false);
		EXPECT_EQ (pair.component->setActive (false), kResultOk);
	}
};

} // namespace Test
} // namespace Vastor
