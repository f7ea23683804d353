// UTF-16 text from the host interface as 8-bit text. The SDK's conversion throws on
// malformed UTF-16 (a lone surrogate), which must never cross an interface method.
#pragma once

#include "base/source/fstring.h"
#include "pluginterfaces/base/ftypes.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <string>

namespace Steinberg
{
namespace Vst
{

// True when every surrogate unit belongs to a high/low pair.
inline bool isWellFormedUtf16 (const char16* text, int32 length)
{
	for (int32 i = 0; i < length; ++i)
	{
		const char16 unit = text[i];
		if (unit >= 0xD800 && unit <= 0xDBFF)
		{
			if (i + 1 >= length || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
				return false;
			++i;
		}
		else if (unit >= 0xDC00 && unit <= 0xDFFF)
			return false;
	}
	return true;
}

// Converts length units of text to 8-bit text in the given code page. False when it
// cannot be converted; text that is not well-formed UTF-16 never converts to UTF-8.
inline bool utf16To8 (const char16* text, int32 length, uint32 codePage, std::string& result)
{
	if (codePage == kCP_Utf8 && !isWellFormedUtf16 (text, length))
		return false;
	String string (text, length, false);
	if (!string.toMultiByte (codePage))
		return false;
	result = string.text8 ();
	return true;
}

// The "Text" of a "TextMessage" as UTF-8, read as the SDK's ComponentBase::notify reads it
// (at most 255 units), except that text which is not well-formed UTF-16 arrives empty
// instead of throwing out of the conversion. False for a message that is no "TextMessage"
// with a "Text".
inline bool textMessageText (IMessage& message, std::string& utf8)
{
	if (!FIDStringsEqual (message.getMessageID (), "TextMessage"))
		return false;
	IAttributeList* attributes = message.getAttributes ();
	TChar text[256] = {};
	// One unit less than the buffer, so that it always ends with a zero unit.
	if (!attributes ||
	    attributes->getString ("Text", text, sizeof (text) - sizeof (TChar)) != kResultOk)
		return false;
	if (!utf16To8 (text, strlen16 (text), kCP_Utf8, utf8))
		utf8.clear ();
	return true;
}

} // namespace Vst
} // namespace Steinberg
