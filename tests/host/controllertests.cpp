// The bundle's controller as a host sees it: the parameter list, its own state, the
// MIDI mapping, the processor's state, and messages between the connected components.

#include "tests/host/hostfixture.h"
#include "tests/processor/bytestream.h"
#include "tests/processor/testblock.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "public.sdk/source/vst/hosting/connectionproxy.h"

#include "gtest/gtest.h"

#include <cmath>
#include <map>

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
	// In the order getParameterInfo returns them, which is not by id: Size, id 2000, comes ninth,
	// before the meters 10 to 13. The flags are SDK ParameterInfo bits: 1 automatable, 2
	// read-only, 9 an automatable list, 0x10001 an automatable bypass. Titles are compared
	// exactly, so "Freq" keeps its trailing spaces.
	const Expected expected[] = {
	    {0, u"Widen", u"%", 0, 0.2, 1},      {1, u"Freq   ", u"%", 0, 0.2, 1},
	    {2, u"Color", u"%", 0, color, 1},    {3, u"Focus", u"%", 0, 0., 1},
	    {4, u"Bypass", u"", 1, 0., 0x10001}, {5, u"Dynamic", u"", 0, 0., 1},
	    {6, u"CheckMono", u"", 0, 0., 1},    {7, u"Mode", u"", 10, 0., 9},
	    {2000, u"Size", u"", 0, 0.5, 1},     {10, u"InLevelL", u"", 0, 0., 2},
	    {11, u"InLevelR", u"", 0, 0., 2},    {12, u"TrafoLevelL", u"", 0, 0., 2},
	    {13, u"TrafoLevelR", u"", 0, 0., 2}, {30, u"Group", u"", 3, 0., 9},
	    {31, u"BypGroup", u"", 1, 0., 9},
	};
	// The count is asserted first, so the fixed loop of 15 never indexes past the table.
	ASSERT_EQ (controller.getParameterCount (), 15);
	for (int32 i = 0; i < 15; ++i)
	{
		SCOPED_TRACE (i);
		ParameterInfo info{};
		ASSERT_EQ (controller.getParameterInfo (i, info), kResultOk);
		const auto& e = expected[i];
		EXPECT_EQ (info.id, e.id);
		EXPECT_EQ (text (info.title), e.title);
		// Every short title is expected empty.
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
	// For a list parameter, the normalized value picks an entry. Mode has 10 steps, so 0.7 lands
	// on entry 7 of 0..10 and 1.0 on the last. Group's 3 steps put 1.0 on its fourth entry, and
	// BypGroup's single step gives two texts.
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
	// The total size is fixed at 257 bytes, but only the leading part is compared below.
	ASSERT_EQ (stream->bytes.size (), 257u);

	// The expected prefix is a zero byte, then the text as UTF-16 code units written low byte
	// first, then a two-byte zero terminator. "Hello Fifth!" has 12 units, so 27 bytes are
	// compared.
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
	// The mapping is a further interface of the controller, reached by a cast; a null result ends
	// the test.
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
	// A sentinel that is none of the 15 listed ids. It is preset before each call, so a refusal
	// that leaves the out-value alone shows as 4711.
	const ParamID untouched = 4711;
	// Volume on bus 0 maps to Widen, id 0, for channel 0, 15 or -1. Bus 1, or any other controller
	// number, is refused.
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

// The normalized default of every parameter, by id, as the host reads it.
std::map<ParamID, double> parameterDefaults (IEditController& controller)
{
	std::map<ParamID, double> defaults;
	// Ids are map keys, so a duplicate id would collapse into one entry; the caller's size check
	// of 15 would then fail.
	for (int32 i = 0; i < controller.getParameterCount (); ++i)
	{
		ParameterInfo info{};
		EXPECT_EQ (controller.getParameterInfo (i, info), kResultOk);
		defaults[info.id] = info.defaultNormalizedValue;
	}
	return defaults;
}

// A host that does not hand the processor's state to a new controller shows the defaults:
// they are what the processor starts with, so the state changes nothing.
TEST (HostController, ProcessorStateOfANewInstanceIsTheControllersDefaults)
{
	PluginPair pair;
	ASSERT_TRUE (pair.valid ());
	const auto defaults = parameterDefaults (*pair.controller);
	ASSERT_EQ (defaults.size (), 15u);
	// Exact equality: before any state arrives, the controller holds its advertised defaults
	// unrounded.
	for (const auto& d : defaults)
		EXPECT_EQ (pair.controller->getParamNormalized (d.first), d.second) << d.first;

	auto stream = owned (new ByteStream ());
	ASSERT_EQ (pair.component->getState (stream), kResultOk);
	// getState leaves the cursor at the end, so it is rewound for setComponentState to read from
	// the first byte.
	stream->cursor = 0;
	EXPECT_EQ (pair.controller->setComponentState (stream), kResultOk);

	// The processor holds single precision: the default as it reaches the processor.
	for (const auto& d : defaults)
		EXPECT_EQ (static_cast<float> (pair.controller->getParamNormalized (d.first)),
		           static_cast<float> (d.second))
		    << d.first;
	// 0.2f widened to double is the float nearest 0.2, about 0.2000000030, not the double 0.2.
	// After the processor's state arrives, the first three parameters hold exactly that. 0 and 0.5
	// are exact in float, so they are unchanged.
	const double fifth = 0.2f;
	const std::pair<ParamID, double> expected[] = {{0, fifth}, {1, fifth}, {2, fifth},
	                                               {3, 0.},    {4, 0.},    {5, 0.},
	                                               {6, 0.},    {7, 0.},    {2000, 0.5}};
	for (const auto& e : expected)
		EXPECT_EQ (pair.controller->getParamNormalized (e.first), e.second) << e.first;
}

// A new instance sounds, bit for bit, like one to which the host has sent every parameter at
// the default it shows (as a host does that applies its own values, or a reset to default).
template <typename SampleT>
void expectNewInstanceSoundsAsItsDefaults (ProcessSetup setup)
{
	SCOPED_TRACE (sizeof (SampleT) * 8);
	PluginPair fresh;
	PluginPair atDefaults;
	ASSERT_TRUE (fresh.valid () && atDefaults.valid ());
	const auto defaults = parameterDefaults (*atDefaults.controller);

	const int32 blockSize = setup.maxSamplesPerBlock;
	TestBlock<SampleT> freshBlock (blockSize);
	TestBlock<SampleT> defaultsBlock (blockSize);
	for (int32 i = 0; i < atDefaults.controller->getParameterCount (); ++i)
	{
		ParameterInfo info{};
		ASSERT_EQ (atDefaults.controller->getParameterInfo (i, info), kResultOk);
		// Read-only parameters, the level meters, are outputs and are not sent.
		if ((info.flags & ParameterInfo::kIsReadOnly) == 0)
			defaultsBlock.setParam (info.id, {defaults.at (info.id)});
	}
	for (auto* pair : {&fresh, &atDefaults})
	{
		ASSERT_EQ (pair->processor->setupProcessing (setup), kResultOk);
		ASSERT_EQ (pair->component->setActive (true), kResultOk);
		pair->processor->setProcessing (true);
	}
	// Eight blocks, so that whatever the processor carries from block to block must match as well,
	// not only the first block.
	for (int block = 0; block < 8; ++block)
	{
		for (auto* b : {&freshBlock, &defaultsBlock})
		{
			for (int32 i = 0; i < blockSize; ++i)
			{
				// t counts samples across blocks, so the sines run on without a jump at block
				// edges and both blocks get identical input.
				const double t = block * blockSize + i;
				b->inputs[0][i] = static_cast<SampleT> (0.5 * std::sin (0.031 * t));
				b->inputs[1][i] = static_cast<SampleT> (0.3 * std::sin (0.047 * t + 1.0));
			}
		}
		ASSERT_EQ (fresh.processor->process (freshBlock.data), kResultOk);
		ASSERT_EQ (atDefaults.processor->process (defaultsBlock.data), kResultOk);
		// Channel vectors are compared with ==, so every sample must match exactly.
		ASSERT_EQ (freshBlock.outputs, defaultsBlock.outputs) << "block " << block;
		// The queued changes are cleared, so the defaults go to the processor in the first block
		// only.
		defaultsBlock.clearChanges ();
		freshBlock.clearChanges ();
	}
	for (auto* pair : {&fresh, &atDefaults})
	{
		pair->processor->setProcessing (false);
		pair->component->setActive (false);
	}
}

TEST (HostController, NewInstanceSoundsAsTheDefaultsTheHostShows)
{
	// Both sample widths, each at a different rate.
	expectNewInstanceSoundsAsItsDefaults<float> ({kRealtime, kSample32, 256, 48000.});
	expectNewInstanceSoundsAsItsDefaults<double> ({kRealtime, kSample64, 256, 44100.});
}

// Connected through the host's proxies, activation reaches the controller as a text message.
TEST (HostController, ConnectedControllerReceivesTheActivationMessages)
{
	PluginPair pair;
	ASSERT_TRUE (pair.valid ());
	auto processorPoint = U::cast<IConnectionPoint> (pair.component);
	auto controllerPoint = U::cast<IConnectionPoint> (pair.controller);
	ASSERT_TRUE (processorPoint && controllerPoint);
	// Each proxy wraps one side and forwards its messages to the point it is connected to.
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

	// Disconnected while both components are still initialised; PluginPair's destructor terminates
	// them afterwards.
	toController->disconnect ();
	toProcessor->disconnect ();
}

} // namespace
} // namespace Test
} // namespace Vastor
