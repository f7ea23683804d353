// Decodes fuzz input into the messages that the notify targets send: any message ID (none at
// all included), up to four attributes of any type under any name, "MyData" of any length and
// content, "Text" of any length and any UTF-16 units.
//
// Input per message: one selector byte (0: null message), the ID, then the attribute count
// and per attribute a name selector, a type byte and the value.
#pragma once

#include "tests/fuzz/fuzzhost.h"
#include "tests/fuzz/fuzzreader.h"

#include <cstdint>
#include <string>

namespace Vastor
{
namespace Fuzz
{

namespace MessageDetail
{

inline const char* const kIds[] = {
    "BinaryMessage", "TextMessage", "binarymessage", "TEXTMESSAGE", "BinaryMessage ", "", "Text"};
inline const char* const kNames[] = {"MyData", "Text", "mydata", "TEXT", "MyData\x01", ""};

// Bytes of the input as a zero-terminated 8-bit string (stops at a zero byte).
inline std::string readText (FuzzReader& in, size_t maxLength)
{
	size_t length = in.below8 (static_cast<uint32_t> (maxLength + 1));
	std::string s;
	for (size_t i = 0; i < length && !in.empty (); ++i)
	{
		char c = static_cast<char> (in.u8 ());
		if (c == 0)
			break;
		s.push_back (c);
	}
	return s;
}

inline void readAttribute (FuzzReader& in, Message& message)
{
	uint8_t nameSelector = in.u8 ();
	std::string name = nameSelector < 240 ? kNames[nameSelector % 6] : readText (in, 40);
	IAttributeList::AttrID id = name.c_str ();
	IAttributeList* list = message.getAttributes ();
	switch (in.u8 () % 4)
	{
		case 0:
			list->setInt (id, static_cast<int64> (in.u32 ()));
			break;
		case 1:
			list->setFloat (id, in.rawFloat ());
			break;
		case 2:
		{
			// Up to 600 UTF-16 units: past the 255 a sender may send, past any fixed buffer.
			size_t units = in.below16 (601);
			std::u16string text;
			for (size_t i = 0; i < units && !in.empty (); ++i)
			{
				char16_t unit = static_cast<char16_t> (in.u16 ());
				if (unit == 0)
					break;
				text.push_back (unit);
			}
			list->setString (id, reinterpret_cast<const TChar*> (text.c_str ()));
			break;
		}
		default:
		{
			// Lengths around the expected 100 bytes and beyond; content from the input or 0, 1, 2,
			// ...
			uint16_t selector = in.u16 ();
			size_t length =
			    selector < 0x8000 ? 100 + static_cast<int> (selector % 9) - 4 : selector % 1025;
			std::string bytes (length, '\0');
			bool counting = (selector & 0x10) != 0;
			for (size_t i = 0; i < length; ++i)
				bytes[i] = counting ? static_cast<char> (i) : static_cast<char> (in.u8 ());
			list->setBinary (id, bytes.data (), static_cast<uint32> (bytes.size ()));
			break;
		}
	}
}

} // namespace MessageDetail

// Reads one message into message; false when the input asks for a null message instead.
inline bool readMessage (FuzzReader& in, Message& message)
{
	using namespace MessageDetail;
	uint8_t selector = in.u8 ();
	if (selector == 0)
		return false;
	if (selector < 200)
		message.setMessageID (kIds[selector % 7]);
	else if (selector < 250)
		message.setMessageID (readText (in, 40).c_str ());
	// else: a message without an ID
	int attributes = in.u8 () % 5;
	for (int i = 0; i < attributes; ++i)
		readAttribute (in, message);
	return true;
}

// True when the message is a "TextMessage" with a string "Text", which a receiver takes.
inline bool isTextMessage (Message& message)
{
	const char* id = message.getMessageID ();
	TChar text[256];
	return id && std::string (id) == "TextMessage" &&
	       message.getAttributes ()->getString ("Text", text, sizeof (text)) == kResultOk;
}

} // namespace Fuzz
} // namespace Vastor
