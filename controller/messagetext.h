// Reading the controller's message text (128 UTF-16 units that need not hold a
// terminating zero) as a string, and converting it to 8-bit text.
#pragma once

#include "entry/utf16text.h"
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

// Converts the message text (up to its terminator or the end of the field) to
// 8-bit text in the given code page. False when it cannot be converted; text
// that is not well-formed UTF-16 never converts to UTF-8.
inline bool messageTextTo8 (const String128 text, uint32 codePage, std::string& result)
{
	return utf16To8 (text, messageTextLength (text), codePage, result);
}

} // namespace Vst
} // namespace Steinberg
