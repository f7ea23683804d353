// Messages that reach AGain: the binary message, text messages and everything else,
// with what each writes to the standard error stream.

#include "tests/processor/processortesthelpers.h"

#include "gtest/gtest.h"

#include <functional>

namespace Vastor
{
namespace Test
{
namespace
{

// A null `id` leaves the message without an ID, which the "no id" case needs.
IPtr<IMessage> makeMessage (const char* id)
{
	auto message = owned<IMessage> (new HostMessage ());
	if (id)
		message->setMessageID (id);
	return message;
}

std::vector<uint8_t> countingBytes (size_t size)
{
	// Byte i holds i truncated to 8 bits, so 100 bytes run 0..99.
	std::vector<uint8_t> bytes (size);
	for (size_t i = 0; i < size; ++i)
		bytes[i] = static_cast<uint8_t> (i);
	return bytes;
}

IPtr<IMessage> binaryMessage (const char* id, std::vector<uint8_t> bytes)
{
	auto message = makeMessage (id);
	// The payload goes under "MyData" as binary data.
	message->getAttributes ()->setBinary ("MyData", bytes.data (),
	                                      static_cast<uint32> (bytes.size ()));
	return message;
}

IPtr<IMessage> textMessage (const char* id, const char16_t* text)
{
	auto message = makeMessage (id);
	message->getAttributes ()->setString ("Text", text);
	return message;
}

TEST (ProcessorMessages, NotifyAnswersAndPrintsPerMessage)
{
	auto wrongByte = countingBytes (100);
	// Differs from the counting pattern only at index 1.
	wrongByte[1] = 2;
	auto binaryWithoutData = makeMessage ("BinaryMessage");
	// "MyData" stored as an integer, not binary, must be refused.
	binaryWithoutData->getAttributes ()->setInt ("MyData", 1);
	auto textWithoutText = makeMessage ("TextMessage");
	textWithoutText->getAttributes ()->setString ("Other", u"abc");

	struct Case
	{
		const char* what;
		IPtr<IMessage> message;
		tresult result;
		std::string printed;
	};
	// Only exactly 100 bytes reading 0..99 print anything. Other binary payloads are still
	// accepted, silently, and message IDs are matched case-sensitively.
	const Case cases[] = {
	    {"binary 0..99", binaryMessage ("BinaryMessage", countingBytes (100)), kResultOk,
	     "[AGain] received the binary message!\n"},
	    {"binary, 99 bytes", binaryMessage ("BinaryMessage", countingBytes (99)), kResultOk, ""},
	    {"binary, 101 bytes", binaryMessage ("BinaryMessage", countingBytes (101)), kResultOk, ""},
	    {"binary, byte 1 is 2", binaryMessage ("BinaryMessage", wrongByte), kResultOk, ""},
	    {"binary without MyData", binaryWithoutData, kResultFalse, ""},
	    {"binary id in other case", binaryMessage ("binaryMessage", countingBytes (100)),
	     kResultFalse, ""},
	    {"text abc", textMessage ("TextMessage", u"abc"), kResultOk, "[AGain] received: abc\n"},
	    {"text in UTF-8", textMessage ("TextMessage", u"Gr\u00FC\u00DFe \u266A"), kResultOk,
	     "[AGain] received: Gr\xC3\xBC\xC3\x9F"
	     "e \xE2\x99\xAA\n"},
	    {"empty text", textMessage ("TextMessage", u""), kResultOk, "[AGain] received: \n"},
	    // Malformed UTF-16 cannot be converted: it arrives as an empty text, never as a throw.
	    {"high surrogate without its pair", textMessage ("TextMessage", u"\xDBDBy"), kResultOk,
	     "[AGain] received: \n"},
	    {"lone low surrogate", textMessage ("TextMessage", u"a\xDC00"), kResultOk,
	     "[AGain] received: \n"},
	    {"text without Text", textWithoutText, kResultFalse, ""},
	    {"text id in other case", textMessage ("textmessage", u"abc"), kResultFalse, ""},
	    {"other id", textMessage ("Other", u"abc"), kResultFalse, ""},
	    {"no id", textMessage (nullptr, u"abc"), kResultFalse, ""},
	};

	auto gain = owned (new AGain ());
	// One processor serves every case, and stderr is captured around each notify on its own.
	for (const auto& c : cases)
	{
		SCOPED_TRACE (c.what);
		::testing::internal::CaptureStderr ();
		const tresult result = gain->notify (c.message);
		const std::string printed = ::testing::internal::GetCapturedStderr ();
		EXPECT_EQ (result, c.result);
		EXPECT_EQ (printed, c.printed);
	}
}

TEST (ProcessorMessages, MissingMessageIsAnInvalidArgument)
{
	auto gain = owned (new AGain ());
	::testing::internal::CaptureStderr ();
	// A null message must be refused without printing.
	EXPECT_EQ (gain->notify (nullptr), kInvalidArgument);
	EXPECT_EQ (::testing::internal::GetCapturedStderr (), "");
}

// Two processors connected to each other: a long text arrives cut to 255 units.
TEST (ProcessorMessages, SentTextArrivesCutTo255Units)
{
	HostApplication host;
	auto sender = makeInitialisedGain (&host);
	auto receiver = makeInitialisedGain (&host);
	// The receiver acts as the sender's peer, so the sent text arrives through the receiver's
	// notify.
	ASSERT_EQ (sender->connect (receiver), kResultOk);

	// 300 characters, longer than the 255 the receiver prints.
	const std::string text (300, 'x');
	::testing::internal::CaptureStderr ();
	EXPECT_EQ (sender->sendTextMessage (text.c_str ()), kResultOk);
	EXPECT_EQ (::testing::internal::GetCapturedStderr (),
	           "[AGain] received: " + std::string (255, 'x') + "\n");
	sender->disconnect (receiver);
}

} // namespace
} // namespace Test
} // namespace Vastor
