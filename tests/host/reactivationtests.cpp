// Deactivation and activation as hosts do them for a new sample rate or block size, through
// the bundle: every activation starts from the sound of a new instance, with the parameter
// values kept.

#include "tests/host/activeprocessor.h"
#include "tests/processor/bytestream.h"

#include "entry/ids.h"

#include "gtest/gtest.h"

#include <cmath>
#include <vector>

namespace Vastor
{
namespace Test
{
namespace
{

constexpr int32 kBlock = 256;

std::vector<uint8_t> stateOf (IComponent& component)
{
	auto stream = owned (new ByteStream ());
	EXPECT_EQ (component.getState (stream), kResultOk);
	return stream->bytes;
}

template <typename SampleT>
void fillLoud (TestBlock<SampleT>& block, int n)
{
	for (int32 i = 0; i < kBlock; ++i)
	{
		const double t = double (n * kBlock + i);
		block.inputs[0][i] = static_cast<SampleT> (0.9 * std::sin (0.021 * t));
		block.inputs[1][i] = static_cast<SampleT> (-0.8 * std::sin (0.033 * t + 1.));
	}
}

template <typename SampleT>
class Reactivation : public ::testing::Test
{
};
using SampleTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE (Reactivation, SampleTypes);

// In every mode: loud blocks at 48 kHz, then deactivation, a set-up at 44.1 kHz and
// activation. Digital silence in gives nothing of the sound before (below 1e-5), and from
// there on the processor sounds and meters bit for bit as a new instance with the same
// parameter values, set up the same way, does.
TYPED_TEST (Reactivation, EachActivationStartsFromTheSoundOfANewInstance)
{
	using SampleT = TypeParam;
	for (int mode = 0; mode <= 10; ++mode)
	{
		SCOPED_TRACE (::testing::Message () << "mode " << mode);
		ActiveProcessor<SampleT> subject (48000., kBlock);
		for (int n = 0; n < 4; ++n)
		{
			TestBlock<SampleT> block (kBlock);
			fillLoud (block, n);
			if (n == 0)
			{
				block.setParam (kModeId, {mode / 10.});
				block.setParam (kWidenId, {1.});
				block.setParam (kColorId, {1.});
			}
			ASSERT_EQ (subject.process (block), kResultOk);
		}
		const auto parameters = stateOf (*subject.pair.component);

		subject.restart (44100., kBlock);
		EXPECT_EQ (stateOf (*subject.pair.component), parameters) << "the parameters stay";

		PluginPair fresh;
		ASSERT_TRUE (fresh.valid ());
		auto stream = owned (new ByteStream (parameters));
		ASSERT_EQ (fresh.component->setState (stream), kResultOk);
		ProcessSetup setup{kRealtime, sampleSizeOf<SampleT> (), kBlock, 44100.};
		ASSERT_EQ (fresh.processor->setupProcessing (setup), kResultOk);
		ASSERT_EQ (fresh.component->setActive (true), kResultOk);
		fresh.processor->setProcessing (true);

		for (int n = 0; n < 8; ++n)
		{
			SCOPED_TRACE (::testing::Message () << "block " << n << " after activation");
			const bool silent = n < 4;
			TestBlock<SampleT> block (kBlock);
			TestBlock<SampleT> same (kBlock);
			if (!silent)
			{
				fillLoud (block, n);
				fillLoud (same, n);
			}
			ASSERT_EQ (subject.process (block), kResultOk);
			ASSERT_EQ (fresh.processor->process (same.data), kResultOk);
			EXPECT_EQ (block.outputs, same.outputs);
			EXPECT_EQ (block.reported (), same.reported ());
			if (silent)
			{
				for (const auto& channel : block.outputs)
					for (SampleT s : channel)
						ASSERT_LT (std::fabs (double (s)), 1e-5);
			}
		}
		fresh.processor->setProcessing (false);
		fresh.component->setActive (false);
	}
}

} // namespace
} // namespace Test
} // namespace Vastor
