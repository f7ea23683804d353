// AGain: messages from the controller side (notify, receiveText), printed on stderr.

#include "processor/again.h"

#include "entry/utf16text.h"

#include "pluginterfaces/vst/ivstmessage.h"

#include <cstdio>

namespace Steinberg
{
namespace Vst
{

namespace
{

constexpr uint32 kBinaryMessageSize = 100;

} // namespace

//------------------------------------------------------------------------
tresult PLUGIN_API AGain::notify (IMessage* message)
{
	if (!message)
		return kInvalidArgument;

	if (FIDStringsEqual (message->getMessageID (), "BinaryMessage"))
	{
		const void* data = nullptr;
		uint32 size = 0;
		IAttributeList* attributes = message->getAttributes ();
		if (attributes && attributes->getBinary ("MyData", data, size) == kResultTrue)
		{
			if (size == kBinaryMessageSize && data && static_cast<const uint8*> (data)[1] == 1)
				std::fputs ("[AGain] received the binary message!\n", stderr);
			return kResultOk;
		}
	}

	// A "TextMessage" reaches receiveText as the base would pass it, except that malformed
	// text arrives empty.
	std::string text;
	if (textMessageText (*message, text))
		return receiveText (text.c_str ());
	return kResultFalse;
}

//------------------------------------------------------------------------
tresult AGain::receiveText (const char8* text)
{
	std::fputs ("[AGain] received: ", stderr);
	std::fputs (text ? text : "", stderr);
	std::fputs ("\n", stderr);
	return kResultOk;
}

} // namespace Vst
} // namespace Steinberg
