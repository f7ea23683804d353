// The bundle given what real hosts, projects and other programs hand over: numbers that are
// not finite in state streams, parameter queues and display calls, malformed UTF-16 in text
// messages, and blocks whose channels have no buffers. None of it may throw out of the
// plug-in, crash the host, or leave a parameter or the sound non-finite.

#include "tests/host/hostfixture.h"
#include "tests/processor/bytestream.h"
#include "tests/processor/testblock.h"

#include "entry/ids.h"

#include "gtest/gtest.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace Vastor
{
namespace Test
{
namespace
{

constexpr double kInf = std::numeric_limits<double>::infinity ();
const double kNonFinite[] = {std::numeric_limits<double>::quiet_NaN (), kInf, -kInf};

// The ids of the state's nine fields, in stream order; the fifth is the Bypass integer.
constexpr ParamID kStateIds[9] = {kWidenId,   kFreqId,      kColorId, kFocusId, kBypassId,
                                  kDynamicId, kCheckMonoId, kModeId,  kSizeId};
constexpr int kBypassField = 4;

// A processor state with `value` in every float field and bypass 0, except `other` in field
// `field`.
std::vector<uint8_t> stateWith (float value, int field = -1, float other = 0.f)
{
	std::vector<uint8_t> bytes;
	for (int i = 0; i < 9; ++i)
	{
		if (i == kBypassField)
			appendLE32 (bytes, 0);
		else
			appendFloatLE (bytes, i == field ? other : value);
	}
	return bytes;
}

std::vector<uint8_t> stateOf (IComponent& component)
{
	auto stream = owned (new ByteStream ());
	EXPECT_EQ (component.getState (stream), kResultOk);
	return stream->bytes;
}

std::vector<ParamID> parameterIds (IEditController& controller)
{
	std::vector<ParamID> ids;
	for (int32 i = 0; i < controller.getParameterCount (); ++i)
	{
		ParameterInfo info{};
		EXPECT_EQ (controller.getParameterInfo (i, info), kResultOk);
		ids.push_back (info.id);
	}
	return ids;
}

// Every parameter holds a finite value and shows it as text.
void expectEveryParameterFiniteAndShown (IEditController& controller)
{
	for (ParamID id : parameterIds (controller))
	{
		const ParamValue value = controller.getParamNormalized (id);
		EXPECT_TRUE (std::isfinite (value)) << "parameter " << id;
		String128 text{};
		EXPECT_EQ (controller.getParamStringByValue (id, value, text), kResultOk)
		    << "parameter " << id;
	}
}

//------------------------------------------------------------------------
// The controller
//------------------------------------------------------------------------
TEST (HostHostileInput, NonFiniteFieldsOfTheProcessorsStateLeaveTheirParametersAsTheyWere)
{
	PluginPair pair;
	ASSERT_TRUE (pair.valid ());
	IEditController& controller = *pair.controller;
	for (int field = 0; field < 9; ++field)
	{
		if (field == kBypassField)
			continue;
		for (double bad : kNonFinite)
		{
			SCOPED_TRACE (::testing::Message () << "field " << field << " holds " << bad);
			ASSERT_EQ (controller.setComponentState (streamWith (stateWith (0.25f))), kResultOk);
			EXPECT_EQ (controller.setComponentState (
			               streamWith (stateWith (0.75f, field, static_cast<float> (bad)))),
			           kResultOk);
			for (int i = 0; i < 9; ++i)
			{
				if (i != kBypassField)
					EXPECT_EQ (controller.getParamNormalized (kStateIds[i]),
					           i == field ? 0.25 : 0.75)
					    << "field " << i;
			}
			expectEveryParameterFiniteAndShown (controller);
		}
	}
}

TEST (HostHostileInput, NoParameterTakesANonFiniteValue)
{
	PluginPair pair;
	ASSERT_TRUE (pair.valid ());
	IEditController& controller = *pair.controller;
	for (ParamID id : parameterIds (controller))
	{
		ASSERT_EQ (controller.setParamNormalized (id, 0.3), kResultOk);
		const ParamValue before = controller.getParamNormalized (id);
		for (double bad : kNonFinite)
		{
			EXPECT_EQ (controller.setParamNormalized (id, bad), kResultFalse) << id << " " << bad;
			EXPECT_EQ (controller.getParamNormalized (id), before) << id << " " << bad;
		}
	}
	expectEveryParameterFiniteAndShown (controller);
}

// Every value a host may ask about: a non-finite one has no text, any other shows as the
// value of the range nearest to it (the list parameters would otherwise index past their
// entries, and huge numbers would not fit the text).
TEST (HostHostileInput, DisplayTextForAnyValueNeverThrows)
{
	PluginPair pair;
	ASSERT_TRUE (pair.valid ());
	IEditController& controller = *pair.controller;
	const double outside[] = {-0.5, -1e300, 1.5, 1e300,
	                          -std::numeric_limits<double>::denorm_min ()};
	for (ParamID id : parameterIds (controller))
	{
		SCOPED_TRACE (id);
		String128 shown{};
		for (double bad : kNonFinite)
			EXPECT_EQ (controller.getParamStringByValue (id, bad, shown), kResultFalse) << bad;

		String128 atZero{};
		String128 atOne{};
		ASSERT_EQ (controller.getParamStringByValue (id, 0., atZero), kResultOk);
		ASSERT_EQ (controller.getParamStringByValue (id, 1., atOne), kResultOk);
		for (double value : outside)
		{
			ASSERT_EQ (controller.getParamStringByValue (id, value, shown), kResultOk) << value;
			EXPECT_EQ (Vastor::Test::text (shown), Vastor::Test::text (value < 0. ? atZero : atOne))
			    << value;
		}
	}
}

// Texts a host may pass on from a user: words the scan reads as numbers, overflowing numbers
// and malformed UTF-16 (which the SDK's conversion would throw on).
TEST (HostHostileInput, ValueFromTextNeverThrowsAndIsNeverNonFinite)
{
	PluginPair pair;
	ASSERT_TRUE (pair.valid ());
	IEditController& controller = *pair.controller;
	struct Case
	{
		std::u16string text;
		bool refusedByAll;
	};
	const Case cases[] = {{u"nan", true},
	                      {u"-NaN", true},
	                      {std::u16string{u'5', 0xDC00}, true},
	                      {std::u16string{0xD800}, true},
	                      {std::u16string{u'a', 0xD800, u'b'}, true},
	                      {u"inf", false},
	                      {u"-infinity", false},
	                      {u"1e999", false},
	                      {u"banana", false},
	                      {u"", false}};
	for (ParamID id : parameterIds (controller))
	{
		for (const auto& c : cases)
		{
			SCOPED_TRACE (::testing::Message () << "parameter " << id << ", case " << &c - cases);
			std::u16string copy = c.text;
			ParamValue value = 0.125;
			const tresult result = controller.getParamValueByString (
			    id, reinterpret_cast<TChar*> (copy.data ()), value);
			if (result == kResultTrue)
				EXPECT_TRUE (std::isfinite (value));
			else
				EXPECT_EQ (value, 0.125) << "no value on refusal";
			if (c.refusedByAll)
				EXPECT_EQ (result, kResultFalse);
		}
		ParamValue value = 0.;
		EXPECT_EQ (controller.getParamValueByString (id, nullptr, value), kResultFalse);
	}
	ParamValue fifty = 0.;
	TChar text[] = u"50";
	EXPECT_EQ (controller.getParamValueByString (kWidenId, text, fifty), kResultTrue);
	EXPECT_EQ (fifty, 0.5);
}

// Malformed UTF-16 in a "TextMessage" arrives as an empty text on both sides.
TEST (HostHostileInput, MalformedTextMessagesArriveEmpty)
{
	PluginPair pair;
	ASSERT_TRUE (pair.valid ());
	auto controllerPoint = U::cast<IConnectionPoint> (pair.controller);
	auto processorPoint = U::cast<IConnectionPoint> (pair.component);
	ASSERT_TRUE (controllerPoint && processorPoint);
	struct Receiver
	{
		IConnectionPoint* point;
		const char* prefix;
	};
	const std::u16string malformed[] = {{u'a', 0xDC00}, {0xD800}, {0xDBFF, u'x', u'y'}};
	for (const Receiver& r : {Receiver{controllerPoint, "[AGainController] received: "},
	                          Receiver{processorPoint, "[AGain] received: "}})
	{
		for (const auto& text : malformed)
		{
			auto message = owned (new HostMessage ());
			message->setMessageID ("TextMessage");
			message->getAttributes ()->setString ("Text",
			                                      reinterpret_cast<const TChar*> (text.c_str ()));
			::testing::internal::CaptureStderr ();
			EXPECT_EQ (r.point->notify (message), kResultOk);
			EXPECT_EQ (::testing::internal::GetCapturedStderr (), std::string (r.prefix) + "\n");
		}
		auto message = owned (new HostMessage ());
		message->setMessageID ("TextMessage");
		message->getAttributes ()->setString ("Text", STR16 ("abc"));
		::testing::internal::CaptureStderr ();
		EXPECT_EQ (r.point->notify (message), kResultOk);
		EXPECT_EQ (::testing::internal::GetCapturedStderr (), std::string (r.prefix) + "abc\n");
		EXPECT_EQ (r.point->notify (nullptr), kInvalidArgument);
	}
}

//------------------------------------------------------------------------
// The processor
//------------------------------------------------------------------------
class HostProcessorHostile : public ::testing::Test
{
protected:
	void SetUp () override
	{
		ASSERT_TRUE (pair.valid ());
		ProcessSetup setup{kRealtime, kSample32, 256, 44100.};
		ASSERT_EQ (pair.processor->setupProcessing (setup), kResultOk);
		ASSERT_EQ (pair.component->setActive (true), kResultOk);
		pair.processor->setProcessing (true);
	}
	void TearDown () override
	{
		pair.processor->setProcessing (false);
		pair.component->setActive (false);
	}

	// Processes blocks of finite audio; true when every output sample was finite.
	bool finiteBlocks (int count)
	{
		bool finite = true;
		for (int n = 0; n < count; ++n)
		{
			TestBlock<float> block (256);
			block.fillInputs (0.125f * static_cast<float> (n + 1));
			EXPECT_EQ (pair.processor->process (block.data), kResultOk);
			for (const auto& channel : block.outputs)
				for (float s : channel)
					finite = finite && std::isfinite (s);
		}
		return finite;
	}

	PluginPair pair;
};

TEST_F (HostProcessorHostile, NonFiniteStateFieldsAreNotTaken)
{
	IComponent& component = *pair.component;
	for (int field = 0; field < 9; ++field)
	{
		if (field == kBypassField)
			continue;
		for (double bad : kNonFinite)
		{
			SCOPED_TRACE (::testing::Message () << "field " << field << " holds " << bad);
			ASSERT_EQ (component.setState (streamWith (stateWith (0.25f))), kResultOk);
			EXPECT_EQ (component.setState (
			               streamWith (stateWith (0.75f, field, static_cast<float> (bad)))),
			           kResultOk);
			EXPECT_EQ (stateOf (component), stateWith (0.75f, field, 0.25f));
			EXPECT_TRUE (finiteBlocks (2));
		}
	}
}

// Only the last point of a queue counts; when it is not finite (or a double beyond what a
// float holds) the field keeps its value, and the rest of the queues apply.
TEST_F (HostProcessorHostile, NonFiniteQueueValuesAreNotTaken)
{
	IComponent& component = *pair.component;
	const double bad[] = {kNonFinite[0], kNonFinite[1], kNonFinite[2], 1e300};
	for (int field = 0; field < 9; ++field)
	{
		for (double value : bad)
		{
			SCOPED_TRACE (::testing::Message () << "field " << field << " gets " << value);
			ASSERT_EQ (component.setState (streamWith (stateWith (0.25f))), kResultOk);
			TestBlock<float> block (256);
			block.fillInputs (0.5f);
			for (int i = 0; i < 9; ++i)
				block.setParam (kStateIds[i], {0.9, i == field ? value : 0.375});
			EXPECT_EQ (pair.processor->process (block.data), kResultOk);

			std::vector<uint8_t> expected;
			for (int i = 0; i < 9; ++i)
			{
				if (i == kBypassField)
					appendLE32 (expected, 0); // 0.375 is no bypass, and the bad value is not taken
				else
					appendFloatLE (expected, i == field ? 0.25f : 0.375f);
			}
			EXPECT_EQ (stateOf (component), expected);
			for (const auto& channel : block.outputs)
				for (float s : channel)
					ASSERT_TRUE (std::isfinite (s));
			EXPECT_TRUE (finiteBlocks (2));
		}
	}
}

// A parameter flush that some hosts send: a bus of two channels, no buffers, no samples. It
// is passed over as a bus without channels: parameter changes apply, the audio, the output
// flags and the meters are left alone, whether bypassed, silent or neither.
TEST_F (HostProcessorHostile, BlocksWhoseChannelsHaveNoBuffersArePassedOver)
{
	IComponent& component = *pair.component;
	enum class Missing
	{
		arrays,
		channels
	};
	struct Road
	{
		const char* name;
		double bypass;
		uint64 silence;
	};
	for (Missing missing : {Missing::arrays, Missing::channels})
	{
		for (const Road& road :
		     {Road{"bypassed", 1., 0}, Road{"silent", 0., 1}, Road{"kernel", 0., 0}})
		{
			for (int32 numSamples : {0, 64})
			{
				SCOPED_TRACE (::testing::Message ()
				              << road.name
				              << (missing == Missing::arrays ? ", no arrays" : ", no channels")
				              << ", " << numSamples << " samples");
				ASSERT_EQ (component.setState (streamWith (stateWith (0.25f))), kResultOk);
				TestBlock<float> block (numSamples);
				if (missing == Missing::arrays)
				{
					block.inBus.channelBuffers32 = nullptr;
					block.outBus.channelBuffers32 = nullptr;
				}
				else
				{
					block.inPtrs = {nullptr, nullptr};
					block.outPtrs = {nullptr, nullptr};
					block.inBus.channelBuffers32 = block.inPtrs.data ();
					block.outBus.channelBuffers32 = block.outPtrs.data ();
				}
				block.inBus.silenceFlags = road.silence;
				block.outBus.silenceFlags = 2;
				block.setParam (kBypassId, {road.bypass});
				block.setParam (kWidenId, {0.625});
				EXPECT_EQ (pair.processor->process (block.data), kResultOk);

				auto expected = stateWith (0.25f, 0, 0.625f);
				expected[16] = road.bypass > 0.5 ? 1 : 0;
				EXPECT_EQ (stateOf (component), expected);
				EXPECT_TRUE (block.reported ().empty ());
				EXPECT_EQ (block.outBus.silenceFlags, 2u);
			}
		}
	}
	EXPECT_TRUE (finiteBlocks (1));
}

} // namespace
} // namespace Test
} // namespace Vastor
