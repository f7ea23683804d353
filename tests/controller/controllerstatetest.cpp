// The controller's state streams, text messages, MIDI mapping and message text members.

#include "controllertesthelpers.h"
#include "tests/support/unevenstream.h"

#include "editor/againuimessagecontroller.h"
#include "entry/ids.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Vastor
{
namespace Test
{
namespace
{

// Little-endian bytes of a processor state, written field by field.
struct StateBytes
{
	// The stream's contents so far, in the order the builders below appended them.
	std::vector<uint8_t> bytes;

	// Copies the float's bit pattern as it lies in memory, so the exact float (0.1f, not 0.1)
	// reaches the stream unchanged and reads back equal.
	StateBytes& f (float value)
	{
		uint32_t bits;
		std::memcpy (&bits, &value, 4);
		return u32 (bits);
	}
	// The cast keeps the two's-complement bits: -1 becomes 0xFFFFFFFF and is written as FF FF FF
	// FF.
	StateBytes& i (int32_t value) { return u32 (static_cast<uint32_t> (value)); }
	StateBytes& u32 (uint32_t bits)
	{
		// Lowest byte first: 0x01020304 goes out as 04 03 02 01, the little-endian order the state
		// reader expects.
		for (int shift = 0; shift < 32; shift += 8)
			bytes.push_back (static_cast<uint8_t> (bits >> shift));
		return *this;
	}
	// A prefix of the stream, to end a state early; count must not exceed bytes.size ().
	std::vector<uint8_t> first (size_t count) const
	{
		return std::vector<uint8_t> (bytes.begin (), bytes.begin () + count);
	}
};

// Nine 4-byte fields, 36 bytes, in the order of kStateIds: four floats, the Bypass integer, four
// floats.
StateBytes fullState (int32_t bypass)
{
	StateBytes state;
	state.f (0.1f).f (0.2f).f (0.3f).f (0.4f).i (bypass).f (0.6f).f (0.7f).f (0.8f).f (0.9f);
	return state;
}

// Same order as the fields of fullState, so index n of this array names field n; Bypass is the
// fifth.
const ParamID kStateIds[] = {kWidenId,   kFreqId,      kColorId, kFocusId, kBypassId,
                             kDynamicId, kCheckMonoId, kModeId,  kSizeId};

class ComponentState : public ::testing::Test
{
protected:
	// Every parameter of the state at a value no stream below carries.
	void SetUp () override
	{
		for (auto id : kStateIds)
			controller ().setParamNormalized (id, 0.55);
	}

	// Owned, so the stream is released when the local goes out of scope.
	tresult apply (std::vector<uint8_t> bytes)
	{
		auto stream = Steinberg::owned (new ByteStream (std::move (bytes)));
		return controller ().setComponentState (stream);
	}

	double value (ParamID id) { return controller ().getParamNormalized (id); }
	AGainController& controller () { return *fixture.controller; }

	ControllerFixture fixture;
};

TEST_F (ComponentState, AppliesAllNineFields)
{
	ASSERT_EQ (apply (fullState (5).bytes), kResultOk);
	// Floats given with the f suffix so the comparison is against the double that the float widens
	// to, not against 0.1 itself.
	const double expected[] = {0.1f, 0.2f, 0.3f, 0.4f, 1.0, 0.6f, 0.7f, 0.8f, 0.9f};
	for (size_t n = 0; n < 9; ++n)
		EXPECT_EQ (value (kStateIds[n]), expected[n]) << "id " << kStateIds[n];
}

TEST_F (ComponentState, BypassIntegerZeroIsOff)
{
	ASSERT_EQ (apply (fullState (0).bytes), kResultOk);
	EXPECT_EQ (value (kBypassId), 0.0);
	// -1 also counts as on: any nonzero integer, not only a positive one, sets Bypass to 1.
	ASSERT_EQ (apply (fullState (-1).bytes), kResultOk);
	EXPECT_EQ (value (kBypassId), 1.0);
}

// A state is taken whole or not at all: a short stream changes no parameter.
TEST_F (ComponentState, ShortStreamChangesNothing)
{
	// 17 bytes end inside the Bypass integer.
	for (size_t length : {0, 3, 4, 17, 20, 35})
	{
		SCOPED_TRACE (length);
		// Each length starts again from 0.55, so one case's outcome cannot carry into the next.
		SetUp ();
		// 0 is empty, 3 ends inside the first float, 4 and 20 end exactly on a field boundary, 35
		// is one byte short of 36; all are refused.
		EXPECT_EQ (apply (fullState (5).first (length)), kResultFalse);
		for (auto id : kStateIds)
			EXPECT_EQ (value (id), 0.55) << "id " << id;
	}
}

// Streams that deliver a few bytes per call or fail part-way (leaving rubbish in the buffer).
TEST_F (ComponentState, UnevenStreamsApplyTheWholeStateOrNothing)
{
	const double expected[] = {0.1f, 0.2f, 0.3f, 0.4f, 1.0, 0.6f, 0.7f, 0.8f, 0.9f};
	// Behaviours built for a 36-byte stream; readsWhole says whether this one delivers all of it.
	for (const auto& behaviour : streamBehaviours (36))
	{
		SCOPED_TRACE (behaviour.name);
		SetUp ();
		auto stream = Steinberg::owned (new UnevenStream (fullState (5).bytes));
		behaviour.applyTo (*stream);
		EXPECT_EQ (controller ().setComponentState (stream),
		           behaviour.readsWhole ? kResultOk : kResultFalse);
		for (size_t n = 0; n < 9; ++n)
			EXPECT_EQ (value (kStateIds[n]), behaviour.readsWhole ? expected[n] : 0.55)
			    << "id " << kStateIds[n];
	}
}

TEST_F (ComponentState, OutOfRangeFloatsAreLimitedByTheParameters)
{
	StateBytes state;
	// 1.5, 2 and 1e9 go to 1; -0.5 and -3 go to 0; 0.25 passes unchanged.
	state.f (1.5f).f (-0.5f).f (0.25f).f (2.f).i (0).f (-3.f).f (0.5f).f (1.f).f (1e9f);
	ASSERT_EQ (apply (state.bytes), kResultOk);
	EXPECT_EQ (value (kWidenId), 1.0);
	EXPECT_EQ (value (kFreqId), 0.0);
	EXPECT_EQ (value (kColorId), 0.25);
	EXPECT_EQ (value (kFocusId), 1.0);
	EXPECT_EQ (value (kDynamicId), 0.0);
	EXPECT_EQ (value (kSizeId), 1.0);
}

TEST_F (ComponentState, NullStreamChangesNothing)
{
	// A null stream gives kResultFalse and every parameter stays at 0.55.
	EXPECT_EQ (controller ().setComponentState (nullptr), kResultFalse);
	for (auto id : kStateIds)
		EXPECT_EQ (value (id), 0.55);
}

//------------------------------------------------------------------------
TEST (ControllerState, GetStateWritesByteOrderAndTheWholeField)
{
	ControllerFixture fixture;
	auto stream = Steinberg::owned (new ByteStream);
	ASSERT_EQ (fixture.controller->getState (stream), kResultOk);

	// One byte-order byte, then 128 UTF-16 units of two bytes each: 1 + 256 = 257.
	ASSERT_EQ (stream->bytes.size (), 257u);
	EXPECT_EQ (stream->bytes[0], 0);
	// Twelve characters plus the terminator are 13 units, bytes 1 to 26; the filler checked after
	// the loop starts at byte 27.
	const char expected[] = "Hello Fifth!";
	for (size_t n = 0; n <= std::strlen (expected); ++n) // with the zero unit
	{
		// Unit n sits at bytes 1 + 2n (low) and 2 + 2n (high); for these ASCII characters the high
		// byte is 0.
		EXPECT_EQ (stream->bytes[1 + 2 * n], static_cast<uint8_t> (expected[n])) << n;
		EXPECT_EQ (stream->bytes[2 + 2 * n], 0) << n;
	}
	// The units after the terminator are zero filler.
	for (size_t n = 1 + 2 * 13; n < 257; ++n)
		EXPECT_EQ (stream->bytes[n], 0) << n;
}

TEST (ControllerState, GetStateReportsAStreamThatTakesLessThanTheState)
{
	struct Case
	{
		int64 limit;
		tresult result;
	};
	// Only a stream that took all 257 bytes holds the state.
	const Case cases[] = {{0, kResultFalse},   {1, kResultFalse},   {2, kResultFalse},
	                      {100, kResultFalse}, {256, kResultFalse}, {257, kResultOk}};
	for (const auto& c : cases)
	{
		SCOPED_TRACE (c.limit);
		ControllerFixture fixture;
		auto stream = Steinberg::owned (new ByteStream);
		// The stream accepts at most this many bytes; any limit below 257 leaves a partial state,
		// which getState reports as kResultFalse.
		stream->writeLimit = c.limit;
		EXPECT_EQ (fixture.controller->getState (stream), c.result);
	}
	ControllerFixture fixture;
	// Without a stream, getState gives kResultFalse.
	EXPECT_EQ (fixture.controller->getState (nullptr), kResultFalse);
}

TEST (ControllerState, GetStateThenSetStateRestoresTheText)
{
	ControllerFixture source;
	// Non-ASCII units check that the text round-trips as UTF-16 units, not as bytes.
	source.setMessageText (u"Round trip \u00e9\u4e2d");
	auto stream = Steinberg::owned (new ByteStream);
	ASSERT_EQ (source.controller->getState (stream), kResultOk);

	ControllerFixture target;
	// getState left the position at the end; setState reads from wherever the stream stands.
	stream->seek (0, IBStream::kIBSeekSet, nullptr);
	ASSERT_EQ (target.controller->setState (stream), kResultOk);
	EXPECT_EQ (target.messageText (), u"Round trip \u00e9\u4e2d");
}

// Prepends the byte-order byte to raw text bytes.
std::vector<uint8_t> stateWithText (int8_t byteOrder, std::vector<uint8_t> textBytes)
{
	textBytes.insert (textBytes.begin (), static_cast<uint8_t> (byteOrder));
	return textBytes;
}

TEST (ControllerState, SetStateHonoursTheByteOrder)
{
	// "OK" in big-endian units, then a zero unit.
	const std::vector<uint8_t> bigEndianOk = {0x00, 'O', 0x00, 'K', 0x00, 0x00};

	ControllerFixture swapped;
	auto stream = Steinberg::owned (new ByteStream (stateWithText (1, bigEndianOk)));
	ASSERT_EQ (swapped.controller->setState (stream), kResultOk);
	EXPECT_EQ (swapped.messageText (), u"OK");

	// Read as little-endian, the same bytes are two other characters.
	ControllerFixture plain;
	stream = Steinberg::owned (new ByteStream (stateWithText (0, bigEndianOk)));
	ASSERT_EQ (plain.controller->setState (stream), kResultOk);
	// Read little-endian, 0x00 then 'O' (0x4F) make the unit 0x4F00, and likewise 'K' makes
	// 0x4B00.
	EXPECT_EQ (plain.messageText (), std::u16string ({char16_t (0x4F00), char16_t (0x4B00)}));
}

TEST (ControllerState, SetStateWithoutTextKeepsTheText)
{
	ControllerFixture fixture;
	// A byte order with no text after it is refused, as are an empty and a null stream, and the
	// default text stays.
	auto oneByte = Steinberg::owned (new ByteStream ({0}));
	EXPECT_EQ (fixture.controller->setState (oneByte), kResultFalse);
	auto empty = Steinberg::owned (new ByteStream);
	EXPECT_EQ (fixture.controller->setState (empty), kResultFalse);
	EXPECT_EQ (fixture.controller->setState (nullptr), kResultFalse);
	EXPECT_EQ (fixture.messageText (), u"Hello Fifth!");
}

TEST (ControllerState, ShortTextReplacesOnlyTheStart)
{
	ControllerFixture fixture;
	// Five units and no zero unit: units 0 to 4 are replaced and the rest of "Hello Fifth!" stays,
	// yet the result is kResultOk.
	auto stream = Steinberg::owned (
	    new ByteStream (stateWithText (0, {'a', 0, 'b', 0, 'c', 0, 'd', 0, 'e', 0})));
	EXPECT_EQ (fixture.controller->setState (stream), kResultOk);
	EXPECT_EQ (fixture.messageText (), u"abcde Fifth!");
}

TEST (ControllerState, TextWithoutZeroUnitStopsAtTheFieldsEnd)
{
	ControllerFixture fixture;
	std::vector<uint8_t> text;
	// 128 units fill the whole field with no terminator; the two 'B' units lie past it.
	for (int n = 0; n < 128; ++n)
		text.insert (text.end (), {'A', 0});
	text.insert (text.end (), {'B', 0, 'B', 0}); // beyond the state: must stay unread
	auto stream = Steinberg::owned (new ByteStream (stateWithText (0, text)));

	ASSERT_EQ (fixture.controller->setState (stream), kResultOk);
	// 1 + 128 * 2 = 257: the reader stops at the field's end and leaves the 'B' units in the
	// stream.
	EXPECT_EQ (stream->position, 257);
	for (int n = 0; n < 128; ++n)
		EXPECT_EQ (fixture.controller->messageText[n], u'A') << n;
	EXPECT_EQ (fixture.messageText (), std::u16string (128, u'A'));
}

// Streams that deliver a few bytes per call, fail part-way (leaving rubbish such as
// "Garbage" in the buffer) or take fewer bytes than offered: the text goes through whole,
// or the result says it did not and the text is as it was.
TEST (ControllerState, UnevenStreamsMoveTheWholeStateOrReportFailure)
{
	ControllerFixture source;
	// Differs from the default in its first and last unit, so a partly moved text would show.
	source.setMessageText (u"Rello Fifth?");
	auto saved = Steinberg::owned (new ByteStream);
	ASSERT_EQ (source.controller->getState (saved), kResultOk);
	ASSERT_EQ (saved->bytes.size (), 257u);

	// Each behaviour is tried on a reading stream and on a writing one; readsWhole and writesWhole
	// give the expected result for each.
	for (const auto& behaviour : streamBehaviours (257))
	{
		SCOPED_TRACE (behaviour.name);
		ControllerFixture fixture;
		auto input = Steinberg::owned (new UnevenStream (saved->bytes));
		behaviour.applyTo (*input);
		EXPECT_EQ (fixture.controller->setState (input),
		           behaviour.readsWhole ? kResultOk : kResultFalse);
		EXPECT_EQ (fixture.messageText (),
		           behaviour.readsWhole ? u"Rello Fifth?" : u"Hello Fifth!");

		auto output = Steinberg::owned (new UnevenStream);
		behaviour.applyTo (*output);
		EXPECT_EQ (source.controller->getState (output),
		           behaviour.writesWhole ? kResultOk : kResultFalse);
		if (behaviour.writesWhole)
		{
			// A write reported whole must hold the very bytes of the plain stream.
			EXPECT_EQ (output->bytes, saved->bytes);
		}
	}
}

//------------------------------------------------------------------------
TEST (ControllerMessages, ReceiveTextWritesALine)
{
	ControllerFixture fixture;
	::testing::internal::CaptureStderr ();
	EXPECT_EQ (fixture.controller->receiveText ("AGain::setActive (true)"), kResultOk);
	// The controller prefixes each received line with "[AGainController] received: " and ends it
	// with a newline.
	EXPECT_EQ (::testing::internal::GetCapturedStderr (),
	           "[AGainController] received: AGain::setActive (true)\n");

	::testing::internal::CaptureStderr ();
	EXPECT_EQ (fixture.controller->receiveText (nullptr), kResultOk);
	// A null text writes nothing at all, neither prefix nor newline.
	EXPECT_EQ (::testing::internal::GetCapturedStderr (), "");
}

TEST (ControllerMessages, TextMessageThroughTheConnectionReachesReceiveText)
{
	ControllerFixture fixture;
	auto message = Steinberg::owned (allocateMessage (fixture.host.get ()));
	ASSERT_TRUE (message);
	message->setMessageID ("TextMessage");
	// The text goes in as a UTF-16 string under the "Text" attribute, which notify hands to
	// receiveText.
	message->getAttributes ()->setString ("Text", STR16 ("AGain::setActive (false)"));

	::testing::internal::CaptureStderr ();
	EXPECT_EQ (fixture.controller->notify (message), kResultOk);
	EXPECT_EQ (::testing::internal::GetCapturedStderr (),
	           "[AGainController] received: AGain::setActive (false)\n");
}

//------------------------------------------------------------------------
TEST (MidiMapping, OnlyController7OnBus0MovesWiden)
{
	ControllerFixture fixture;
	struct Case
	{
		int32 bus;
		int16 channel;
		CtrlNumber controllerNumber;
		tresult result;
		ParamID id;
	};
	// A value no mapping yields, so a refused query can be seen to leave id alone.
	const ParamID untouched = 12345;
	// Channels 0, 15 and -1 all map, so the channel is not checked; bus 1, bus -1, controller 1
	// and pitch bend are refused.
	const Case cases[] = {
	    {0, 0, 7, kResultTrue, kWidenId},    {0, 15, 7, kResultTrue, kWidenId},
	    {0, -1, 7, kResultTrue, kWidenId},   {1, 0, 7, kResultFalse, untouched},
	    {0, 0, 1, kResultFalse, untouched},  {0, 0, kPitchBend, kResultFalse, untouched},
	    {-1, 0, 7, kResultFalse, untouched},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE (::testing::Message () << "bus " << c.bus << " channel " << c.channel
		                                    << " controller " << c.controllerNumber);
		ParamID id = untouched;
		EXPECT_EQ (fixture.controller->getMidiControllerAssignment (c.bus, c.channel,
		                                                            c.controllerNumber, id),
		           c.result);
		EXPECT_EQ (id, c.id);
	}
}

//------------------------------------------------------------------------
TEST (MessageText, StoreKeepsAtMost127Units)
{
	ControllerFixture fixture;
	std::u16string longText;
	// 200 units cycling through 'a' to 'z', longer than the 128-unit field.
	for (int n = 0; n < 200; ++n)
		longText.push_back (static_cast<char16_t> (u'a' + n % 26));

	fixture.controller->storeMessageText (reinterpret_cast<const TChar*> (longText.c_str ()));
	EXPECT_EQ (fixture.messageText (), longText.substr (0, 127));
	// The 128th unit of the field always holds the terminator after a long store.
	EXPECT_EQ (fixture.controller->messageText[127], 0);
}

// A character outside the Basic Multilingual Plane is two units; a cut never keeps half of one.
TEST (MessageText, StoreNeverSplitsASurrogatePair)
{
	const std::u16string clef = u"\U0001D11E"; // two units
	struct Case
	{
		int plainBefore; // single units before the pair
		std::u16string kept;
	};
	const Case cases[] = {
	    {125, std::u16string (125, u'a') + clef}, // the pair ends at unit 127: kept whole
	    {126, std::u16string (126, u'a')},        // the pair would straddle the cut: dropped
	    {127, std::u16string (127, u'a')},        // the pair lies beyond the cut
	};
	for (const auto& c : cases)
	{
		ControllerFixture fixture;
		// The "tail" after the pair gives every case text beyond the cut.
		const std::u16string text = std::u16string (c.plainBefore, u'a') + clef + u"tail";
		fixture.controller->storeMessageText (reinterpret_cast<const TChar*> (text.c_str ()));
		EXPECT_EQ (fixture.messageText (), c.kept) << c.plainBefore;
		std::string utf8;
		// Each kept text must still convert to UTF-8.
		EXPECT_TRUE (messageTextTo8 (fixture.controller->messageText, kCP_Utf8, utf8))
		    << c.plainBefore;
	}
}

TEST (MessageText, StoreLeavesTheUnitsBehindTheTerminator)
{
	ControllerFixture fixture;
	// Only 'H', 'i' and a zero unit are written; units from index 3 keep the default text.
	fixture.controller->storeMessageText (STR16 ("Hi"));
	const auto& text = fixture.controller->messageText;
	EXPECT_EQ (text[0], u'H');
	EXPECT_EQ (text[1], u'i');
	EXPECT_EQ (text[2], 0);
	EXPECT_EQ (text[3], u'l'); // from "Hello Fifth!"
	EXPECT_EQ (text[11], u'!');

	// An empty text writes only the zero unit at index 0.
	fixture.controller->storeMessageText (STR16 (""));
	EXPECT_EQ (text[0], 0);
	EXPECT_EQ (text[1], u'i');
}

TEST (MessageText, RemoveMessageControllerTakesTheFirstMatchOnly)
{
	ControllerFixture fixture;
	auto& controller = *fixture.controller;
	auto* a = new AGainController::UIMessageController (&controller);
	auto* b = new AGainController::UIMessageController (&controller);
	auto* absent = new AGainController::UIMessageController (&controller);

	// Duplicates show which entry a removal takes.
	controller.uiMessageControllers = {a, b, a, b};
	controller.removeMessageController (a);
	EXPECT_EQ (controller.uiMessageControllers,
	           (std::vector<AGainController::UIMessageController*>{b, a, b}));
	// Removing a controller that is not listed leaves the list as it was.
	controller.removeMessageController (absent);
	EXPECT_EQ (controller.uiMessageControllers,
	           (std::vector<AGainController::UIMessageController*>{b, a, b}));
	controller.removeMessageController (b);
	EXPECT_EQ (controller.uiMessageControllers,
	           (std::vector<AGainController::UIMessageController*>{a, b}));

	// The list is emptied before the deletes, so it holds no pointer to a deleted controller.
	controller.uiMessageControllers.clear ();
	delete a;
	delete b;
	delete absent;
}

} // namespace
} // namespace Test
} // namespace Vastor
