// Test helpers for driving AGain in-process: field snapshots, a fresh processor and a
// connection peer that records the text messages it receives.
#pragma once

#include "processor/again.h"
#include "tests/processor/bytestream.h"
#include "tests/processor/testblock.h"

#include "pluginterfaces/base/funknownimpl.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include "gtest/gtest.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vastor
{
namespace Test
{

using namespace Steinberg;
using namespace Steinberg::Vst;

// Every value that the processing road may change, bools as 0/1, in one comparable list.
inline std::vector<double> snapshot (const AGain& gain)
{
	return {gain.fWiden,
	        gain.fFreq,
	        gain.fColor,
	        gain.fFocus,
	        gain.fDynamic,
	        gain.fCheckMono,
	        gain.fMode,
	        gain.fSize,
	        gain.bBypass ? 1. : 0.,
	        gain.bBypGroup ? 1. : 0.,
	        gain.sentMeterValues[0],
	        gain.sentMeterValues[1],
	        gain.sentMeterValues[2],
	        gain.sentMeterValues[3]};
}

// A fresh, initialised processor (owned by the returned pointer).
inline IPtr<AGain> makeInitialisedGain (FUnknown* context)
{
	auto gain = owned (new AGain ());
	EXPECT_EQ (gain->initialize (context), kResultOk);
	return gain;
}

//------------------------------------------------------------------------
// A connection peer that keeps the texts of the "TextMessage"s it receives.
//------------------------------------------------------------------------
class RecordingPeer : public U::Implements<U::Directly<IConnectionPoint>>
{
public:
	tresult PLUGIN_API connect (IConnectionPoint*) override { return kResultOk; }
	tresult PLUGIN_API disconnect (IConnectionPoint*) override { return kResultOk; }
	tresult PLUGIN_API notify (IMessage* message) override
	{
		if (!message)
			return kInvalidArgument;
		TChar text[256] = {};
		std::string id = message->getMessageID () ? message->getMessageID () : "";
		if (message->getAttributes ()->getString ("Text", text, sizeof (text)) == kResultOk)
			received.push_back (id + ":" +
			                    std::string (text, text + std::char_traits<TChar>::length (text)));
		else
			received.push_back (id);
		return kResultOk;
	}

	std::vector<std::string> received;
};

} // namespace Test
} // namespace Vastor
