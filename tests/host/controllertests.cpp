// The bundle's controller as a host sees it: the parameter list, its own state, the
// MIDI mapping, the processor's state, and messages between the connected components.

#include "tests/host/hostfixture.h"
#include "tests/processor/bytestream.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "public.sdk/source/vst/hosting/connectionproxy.h"

#include "gtest/gtest.h"

namespace Vastor
{
namespace Test
{
namespace
{

TEST (HostController, ParameterList)
{
	PluginPair pair;
	ASSERT_TRUE (pair.valid ());
	IEditController& controller = *pair.controller;

	struct Expected
	{
		ParamID id;
		const char16_t* title;
		const char16_t* units;
		int32 stepCount;
		double defaultValue;
		int32 flags;
	};
	const double color = 0.2; // 20 of 0..100
	const Expected expected[] = {
	    {0, u"Widen", u"%", 0, 0., 1},       {1, u"Freq   ", u"%", 0, 0., 1},
	    {2, u"Color", u"%", 0, color, 1},    {3, u"Focus", u"%", 0, 0., 1},
	    {4, u"Bypass", u"", 1, 0., 0x10001}, {5, u"Dynamic", u"", 0, 0., 1},
	    {6, u"CheckMono", u"", 0, 0., 1},    {7, u"Mode", u"", 10, 0., 9},
	    {2000, u"Size", u"", 0, 0., 1},      {10, u"InLevelL", u"", 0, 0., 2},
	    {11, u"InLevelR", u"", 0, 0., 2},    {12, u"TrafoLevelL", u"", 0, 0., 2},
	    {13, u"TrafoLevelR", u"", 0, 0., 2}, {30, u"Group", u"", 3, 0., 9},
	    {31, u"BypGroup", u"", 1, 0., 9},
	};
	ASSERT_EQ (controller.getParameterCount (), 15);
	for (int32 i = 0; i < 15; ++i)
	{
		SCOPED_TRACE (i);
		ParameterInfo info{};
		ASSERT_EQ (controller.getParameterInfo (i, info), kResultOk);
		const auto& e = expected[i];
		EXPECT_EQ (info.id, e.id);
		EXPECT_EQ (text (info.title), e.title);
		EXPECT_EQ (text (info.shortTitle), u"");
		EXPECT_EQ (text (info.units), e.units);
		EXPECT_EQ (info.stepCount, e.stepCount);
		EXPECT_NEAR (info.defaultNormalizedValue, e.defaultValue, 1e-12);
		EXPECT_EQ (info.flags, e.flags);
		EXPECT_EQ (info.unitId, kRootUnitId);
	}
}

TEST (HostController, ListEntriesAsText)
{
	PluginPair pair;
	ASSERT_TRUE (pair.valid ());
	struct Case
	{
		ParamID id;
		double value;
		const char16_t* shown;
	};
	for (const auto& c :
	     {Case{7, 0., u"M->S Spread1"}, Case{7, 0.7, u"S->S Mid/Side"}, Case{7, 1., u"S->S Phase"},
	      Case{30, 1., u"group4"}, Case{31, 0., u"active"}, Case{31, 1., u"bypass group"}})
	{
		SCOPED_TRACE (::testing::Message () << c.id << " at " << c.value);
		String128 shown{};
		ASSERT_EQ (pair.controller->getParamStringByValue (c.id, c.value, shown), kResultOk);
		EXPECT_EQ (text (shown), c.shown);
	}
}

TEST (HostController, OwnStateIsTheByteOrderAndTheMessageText)
{
	PluginPair pair;
	ASSERT_TRUE (pair.valid ());
	auto stream = owned (new ByteStream ());
	ASSERT_EQ (pair.controller->getState (stream), kResultOk);
	ASSERT_EQ (stream->bytes.size (), 257u);

	std::vector<uint8_t> expected = {0x00};
	for (char16_t unit : std::u16string (u"Hello Fifth!"))
	{
		expected.push_back (static_cast<uint8_t> (unit & 0xFF));
		expected.push_back (static_cast<uint8_t> (unit >> 8));
	}
	expected.push_back (0);
	expected.push_back (0);
	EXPECT_EQ (
	    std::vector<uint8_t> (stream->bytes.begin (), stream->bytes.begin () + expected.size ()),
	    expected);
}

TEST (HostController, MidiControllerSevenMovesWiden)
{
	PluginPair pair;
	ASSERT_TRUE (pair.valid ());
	auto mapping = U::cast<IMidiMapping> (pair.controller);
	ASSERT_TRUE (mapping);

	struct Case
	{
		int32 bus;
		int16 channel;
		CtrlNumber controller;
		tresult result;
		ParamID id;
	};
	const ParamID untouched = 4711;
	const Case cases[] = {
	    {0, 0, kCtrlVolume, kResultTrue, 0},
	    {0, 15, kCtrlVolume, kResultTrue, 0},
	    {0, -1, kCtrlVolume, kResultTrue, 0},
	    {1, 0, kCtrlVolume, kResultFalse, untouched},
	    {0, 0, kCtrlModWheel, kResultFalse, untouched},
	    {0, 0, kCtrlPan, kResultFalse, untouched},
	    {0, 0, kPitchBend, kResultFalse, untouched},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE (::testing::Message () << c.bus << "/" << c.channel << "/" << c.controller);
		ParamID id = untouched;
		EXPECT_EQ (mapping->getMidiControllerAssignment (c.bus, c.channel, c.controller, id),
		           c.result);
		EXPECT_EQ (id, c.id);
	}
}

TEST (HostController, ProcessorStateBringsTheControllerToTheProcessorsValues)
{
	PluginPair pair;
	ASSERT_TRUE (pair.valid ());
	EXPECT_EQ (pair.controller->getParamNormalized (0), 0.);

	auto stream = owned (new ByteStream ());
	ASSERT_EQ (pair.component->getState (stream), kResultOk);
	stream->cursor = 0;
	EXPECT_EQ (pair.controller->setComponentState (stream), kResultOk);

	const double fifth = 0.2f; // the processor keeps single precision
	const std::pair<ParamID, double> expected[] = {{0, fifth}, {1, fifth}, {2, fifth},
	                                               {3, 0.},    {4, 0.},    {5, 0.},
	                                               {6, 0.},    {7, 0.},    {2000, 0.5}};
	for (const auto& e : expected)
		EXPECT_EQ (pair.controller->getParamNormalized (e.first), e.second) << e.first;
}

// Connected through the host's proxies, activation reaches the controller as a text message.
TEST (HostController, ConnectedControllerReceivesTheActivationMessages)
{
	PluginPair pair;
	ASSERT_TRUE (pair.valid ());
	auto processorPoint = U::cast<IConnectionPoint> (pair.component);
	auto controllerPoint = U::cast<IConnectionPoint> (pair.controller);
	ASSERT_TRUE (processorPoint && controllerPoint);
	auto toController = owned (new ConnectionProxy (processorPoint));
	auto toProcessor = owned (new ConnectionProxy (controllerPoint));
	ASSERT_EQ (toController->connect (controllerPoint), kResultTrue);
	ASSERT_EQ (toProcessor->connect (processorPoint), kResultTrue);

	ProcessSetup setup{kRealtime, kSample32, 512, 44100.};
	ASSERT_EQ (pair.processor->setupProcessing (setup), kResultOk);
	::testing::internal::CaptureStderr ();
	EXPECT_EQ (pair.component->setActive (true), kResultOk);
	EXPECT_EQ (pair.component->setActive (false), kResultOk);
	EXPECT_EQ (::testing::internal::GetCapturedStderr (),
	           "[AGainController] received: AGain::setActive (true)\n"
	           "[AGainController] received: AGain::setActive (false)\n");

	toController->disconnect ();
	toProcessor->disconnect ();
}

} // namespace
} // namespace Test
} // namespace Vastor
