// Reading the controller's message text (128 UTF-16 units that need not hold a
// terminating zero) as a string, and converting it to 8-bit text.
#pragma once

#include "base/source/fstring.h"
#include "pluginterfaces/vst/vsttypes.h"

#include <string>

namespace Steinberg
{
namespace Vst
{

// Number of units before the first zero unit, or the whole field when it has none.
inline int32 messageTextLength (const String128 text)
{
	int32 length = 0;
	while (length < 128 && text[length] != 0)
		++length;
	return length;
}

// True when every surrogate unit belongs to a high/low pair.
inline bool isWellFormedUtf16 (const TChar* text, int32 length)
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

// Converts the message text (up to its terminator or the end of the field) to
// 8-bit text in the given code page. False when it cannot be converted; text
// that is not well-formed UTF-16 never converts to UTF-8.
inline bool messageTextTo8 (const String128 text, uint32 codePage, std::string& result)
{
	const int32 length = messageTextLength (text);
	if (codePage == kCP_Utf8 && !isWellFormedUtf16 (text, length))
		return false;
	String string (text, length, false);
	if (!string.toMultiByte (codePage))
		return false;
	result = string.text8 ();
	return true;
}

} // namespace Vst
} // namespace Steinberg
