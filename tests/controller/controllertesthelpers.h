// Helpers for the controller tests: a byte stream with an optional write limit,
// a connection point that records what it receives, and an initialised controller.
#pragma once

#include "controller/againcontroller.h"

#include "base/source/fobject.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstattributes.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Vastor
{
namespace Test
{

using namespace Steinberg;
using namespace Steinberg::Vst;

// An IBStream over a byte vector. Writes stop at writeLimit bytes.
class ByteStream : public FObject, public IBStream
{
public:
	explicit ByteStream (std::vector<uint8_t> initial = {})
	: bytes (std::move (initial))
	{
	}

	tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
	{
		int64 available = static_cast<int64> (bytes.size ()) - position;
		int32 count =
		    static_cast<int32> (std::max<int64> (0, std::min<int64> (numBytes, available)));
		if (count > 0)
			std::memcpy (buffer, bytes.data () + position, count);
		position += count;
		if (numBytesRead)
			*numBytesRead = count;
		return kResultOk;
	}

	tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
	{
		int64 room = writeLimit - position;
		int32 count = static_cast<int32> (std::max<int64> (0, std::min<int64> (numBytes, room)));
		if (position + count > static_cast<int64> (bytes.size ()))
			bytes.resize (static_cast<size_t> (position + count));
		if (count > 0)
			std::memcpy (bytes.data () + position, buffer, count);
		position += count;
		if (numBytesWritten)
			*numBytesWritten = count;
		return count > 0 || numBytes == 0 ? kResultOk : kResultFalse;
	}

	tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
	{
		int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : bytes.size ();
		position = std::max<int64> (0, base + pos);
		if (result)
			*result = position;
		return kResultOk;
	}

	tresult PLUGIN_API tell (int64* pos) override
	{
		if (pos)
			*pos = position;
		return kResultOk;
	}

	OBJ_METHODS (ByteStream, FObject)
	DEFINE_INTERFACES
	DEF_INTERFACE (IBStream)
	END_DEFINE_INTERFACES (FObject)
	REFCOUNT_METHODS (FObject)

	std::vector<uint8_t> bytes;
	int64 position{0};
	int64 writeLimit{INT64_MAX};
};

// A message as the peer received it.
struct ReceivedMessage
{
	std::string id;
	bool hasText{false};
	std::u16string text;
	bool hasBinary{false};
	std::vector<uint8_t> binary;
};

// The other side of the controller's connection: records every message.
class RecordingPeer : public FObject, public IConnectionPoint
{
public:
	tresult PLUGIN_API connect (IConnectionPoint*) override { return kResultOk; }
	tresult PLUGIN_API disconnect (IConnectionPoint*) override { return kResultOk; }
	tresult PLUGIN_API notify (IMessage* message) override
	{
		ReceivedMessage received;
		if (message->getMessageID ())
			received.id = message->getMessageID ();
		if (auto attributes = message->getAttributes ())
		{
			TChar text[256]{};
			if (attributes->getString ("Text", text, sizeof (text)) == kResultOk)
			{
				received.hasText = true;
				received.text = reinterpret_cast<const char16_t*> (text);
			}
			const void* data = nullptr;
			uint32 size = 0;
			if (attributes->getBinary ("MyData", data, size) == kResultOk)
			{
				received.hasBinary = true;
				received.binary.assign (static_cast<const uint8_t*> (data),
				                        static_cast<const uint8_t*> (data) + size);
			}
		}
		messages.push_back (received);
		return kResultOk;
	}

	OBJ_METHODS (RecordingPeer, FObject)
	DEFINE_INTERFACES
	DEF_INTERFACE (IConnectionPoint)
	END_DEFINE_INTERFACES (FObject)
	REFCOUNT_METHODS (FObject)

	std::vector<ReceivedMessage> messages;
};

// A new controller from its create function, owned by the pointer.
inline IPtr<AGainController> createController ()
{
	FUnknown* created = AGainController::createInstance (nullptr);
	return Steinberg::owned (
	    static_cast<AGainController*> (static_cast<IEditController*> (created)));
}

// A controller created through its factory function and initialised with a
// host context that can make messages.
struct ControllerFixture
{
	ControllerFixture ()
	{
		host = std::make_unique<HostApplication> (); // not reference-counted
		controller = createController ();
		initializeResult = controller->initialize (host.get ());
	}

	~ControllerFixture ()
	{
		if (peer)
			controller->disconnect (peer);
		controller->terminate ();
	}

	// Connects a recording peer as the processor side.
	RecordingPeer* connectPeer ()
	{
		peer = Steinberg::owned (new RecordingPeer);
		controller->connect (peer);
		return peer;
	}

	std::u16string messageText () const
	{
		const TChar* text = controller->messageText;
		size_t length = 0;
		while (length < 128 && text[length] != 0)
			++length;
		return std::u16string (reinterpret_cast<const char16_t*> (text), length);
	}

	void setMessageText (const std::u16string& text)
	{
		std::fill (std::begin (controller->messageText), std::end (controller->messageText), 0);
		std::copy (text.begin (), text.end (), controller->messageText);
	}

	std::unique_ptr<HostApplication> host;
	IPtr<AGainController> controller;
	IPtr<RecordingPeer> peer;
	tresult initializeResult{kResultFalse};
};

// The text of a zero-terminated UTF-16 string whose units are all ASCII.
inline std::string asciiOf (const TChar* text)
{
	std::string result;
	for (size_t i = 0; text[i] != 0; ++i)
		result.push_back (static_cast<char> (text[i]));
	return result;
}

} // namespace Test
} // namespace Vastor
