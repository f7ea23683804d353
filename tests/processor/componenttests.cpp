// AGain as a component: initialisation, buses and their arrangements, sample sizes,
// processing set-up and activation.

#include "tests/processor/processortesthelpers.h"

#include "entry/ids.h"

#include "pluginterfaces/vst/vstspeaker.h"

#include "gtest/gtest.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Vastor
{
namespace Test
{
namespace
{

// Exposes the processing set-up and counts rate updates.
class ProbedGain : public AGain
{
public:
	using AGain::processSetup;
	// Counts every call, then forwards it, so tests can see whether activation recomputed the rate
	// ratios.
	void updateSampleRate () override
	{
		++rateUpdates;
		AGain::updateSampleRate ();
	}
	int rateUpdates{0};
};

// Asks for the bus at index 0. On failure the expectation fails, and the name comes from the
// zero-initialised info.
std::u16string busName (AGain& gain, MediaType type, BusDirection dir)
{
	BusInfo info{};
	EXPECT_EQ (gain.getBusInfo (type, dir, 0, info), kResultOk);
	return std::u16string (info.name);
}

SpeakerArrangement arrangement (AGain& gain, BusDirection dir)
{
	// Stays 0 if the call leaves it untouched.
	SpeakerArrangement arr = 0;
	EXPECT_EQ (gain.getBusArrangement (dir, 0, arr), kResultOk);
	return arr;
}

TEST (ProcessorComponent, InitializeAddsStereoInOutAndOneEventInput)
{
	HostApplication host;
	auto gain = makeInitialisedGain (&host);
	EXPECT_EQ (gain->getBusCount (kAudio, kInput), 1);
	EXPECT_EQ (gain->getBusCount (kAudio, kOutput), 1);
	EXPECT_EQ (gain->getBusCount (kEvent, kInput), 1);
	// An event output must never be added.
	EXPECT_EQ (gain->getBusCount (kEvent, kOutput), 0);

	struct Case
	{
		MediaType type;
		BusDirection dir;
		const char16_t* name;
		int32 channels;
	};
	for (const auto& c :
	     {Case{kAudio, kInput, u"Stereo In", 2}, Case{kAudio, kOutput, u"Stereo Out", 2},
	      Case{kEvent, kInput, u"Event In", 1}})
	{
		BusInfo info{};
		ASSERT_EQ (gain->getBusInfo (c.type, c.dir, 0, info), kResultOk);
		EXPECT_EQ (std::u16string (info.name), c.name);
		EXPECT_EQ (info.channelCount, c.channels);
		EXPECT_EQ (info.busType, kMain);
		// Each bus must carry exactly the default-active flag and nothing else.
		EXPECT_EQ (info.flags, uint32 (BusInfo::kDefaultActive));
	}
	EXPECT_EQ (arrangement (*gain, kInput), SpeakerArr::kStereo);
	EXPECT_EQ (arrangement (*gain, kOutput), SpeakerArr::kStereo);

	TUID controller{};
	EXPECT_EQ (gain->getControllerClassId (controller), kResultOk);
	// The processor must name ControllerUID as its controller class.
	EXPECT_TRUE (FUnknownPrivate::iidEqual (controller, ControllerUID.toTUID ()));
}

TEST (ProcessorComponent, SecondInitializeIsRefusedAndAddsNothing)
{
	HostApplication host;
	auto gain = makeInitialisedGain (&host);
	// A marker meter value: a refused second initialise must not reset the meters.
	gain->meterValues[2] = 0.7f;
	EXPECT_EQ (gain->initialize (&host), kResultFalse);
	EXPECT_EQ (gain->getBusCount (kAudio, kInput), 1);
	EXPECT_EQ (gain->getBusCount (kAudio, kOutput), 1);
	EXPECT_EQ (gain->getBusCount (kEvent, kInput), 1);
	EXPECT_EQ (gain->meterValues[2], 0.7f);

	// terminate removes the buses; initialising again adds them once
	EXPECT_EQ (gain->terminate (), kResultOk);
	EXPECT_EQ (gain->getBusCount (kAudio, kInput), 0);
	EXPECT_EQ (gain->initialize (&host), kResultOk);
	EXPECT_EQ (gain->getBusCount (kAudio, kInput), 1);
	EXPECT_EQ (gain->getBusCount (kEvent, kInput), 1);
	// After a terminate, a new initialise starts with the meters cleared again.
	EXPECT_EQ (gain->meterValues[2], 0.f);
}

TEST (ProcessorComponent, BusArrangementsWithoutBusesAreRefused)
{
	// Never initialised, so the processor has no buses and every arrangement request must be
	// refused.
	auto gain = owned (new AGain ());
	SpeakerArrangement in = SpeakerArr::kMono, out = SpeakerArr::kMono;
	EXPECT_EQ (gain->setBusArrangements (&in, 1, &out, 1), kResultFalse);
	in = out = SpeakerArr::kStereo;
	EXPECT_EQ (gain->setBusArrangements (&in, 1, &out, 1), kResultFalse);
	EXPECT_EQ (gain->getBusCount (kAudio, kInput), 0);

	HostApplication host;
	ASSERT_EQ (gain->initialize (&host), kResultOk);
	ASSERT_EQ (gain->terminate (), kResultOk);
	// After terminate the buses are gone, so requests are refused again.
	EXPECT_EQ (gain->setBusArrangements (&in, 1, &out, 1), kResultFalse);
}

// One processor through a sequence of requests; each step sees what the steps before left.
TEST (ProcessorComponent, BusArrangementRequestsFollowTheCaseTable)
{
	using namespace SpeakerArr;
	struct Step
	{
		std::vector<SpeakerArrangement> ins;
		std::vector<SpeakerArrangement> outs;
		// The result expected from the request. `inArr`, `outArr` and the names are the state
		// expected after it.
		tresult result;
		SpeakerArrangement inArr;
		SpeakerArrangement outArr;
		const char16_t* inName;
		const char16_t* outName;
	};
	// Order matters: each step starts from the arrangement the step before left. For example, the
	// mono refusal returns to stereo only because mono was set just before it.
	const Step steps[] = {
	    // wrong bus counts leave everything
	    {{kStereo, kStereo},
	     {kStereo},
	     kResultFalse,
	     kStereo,
	     kStereo,
	     u"Stereo In",
	     u"Stereo Out"},
	    {{}, {kStereo}, kResultFalse, kStereo, kStereo, u"Stereo In", u"Stereo Out"},
	    {{kStereo}, {kStereo, kMono}, kResultFalse, kStereo, kStereo, u"Stereo In", u"Stereo Out"},
	    // mono to mono
	    {{kMono}, {kMono}, kResultOk, kMono, kMono, u"Mono In", u"Mono Out"},
	    {{kMono}, {kMono}, kResultOk, kMono, kMono, u"Mono In", u"Mono Out"},
	    // one speaker each side: each bus takes its own, also when the input keeps its
	    {{kSpeakerL}, {kSpeakerC}, kResultTrue, kSpeakerL, kSpeakerC, u"Mono In", u"Mono Out"},
	    {{kSpeakerL}, {kSpeakerR}, kResultTrue, kSpeakerL, kSpeakerR, u"Mono In", u"Mono Out"},
	    {{kSpeakerR}, {kSpeakerL}, kResultTrue, kSpeakerR, kSpeakerL, u"Mono In", u"Mono Out"},
	    // refused from mono: back to stereo on both sides
	    {{kMono}, {kStereo}, kResultFalse, kStereo, kStereo, u"Stereo In", u"Stereo Out"},
	    {{kMono}, {kMono}, kResultOk, kMono, kMono, u"Mono In", u"Mono Out"},
	    {{k51}, {k51}, kResultFalse, kStereo, kStereo, u"Stereo In", u"Stereo Out"},
	    // any two speakers each side are taken as they are
	    {{kSpeakerL | kSpeakerC},
	     {kStereoSurround},
	     kResultTrue,
	     kSpeakerL | kSpeakerC,
	     kStereoSurround,
	     u"Stereo In",
	     u"Stereo Out"},
	    // refused while the input is not plain stereo: back to stereo
	    {{kStereo}, {kMono}, kResultFalse, kStereo, kStereo, u"Stereo In", u"Stereo Out"},
	    {{kStereo}, {kStereo}, kResultTrue, kStereo, kStereo, u"Stereo In", u"Stereo Out"},
	    // refused while already stereo: unchanged
	    {{kEmpty}, {kEmpty}, kResultFalse, kStereo, kStereo, u"Stereo In", u"Stereo Out"},
	    {{k51}, {k51}, kResultFalse, kStereo, kStereo, u"Stereo In", u"Stereo Out"},
	    {{kStereo}, {kMono}, kResultFalse, kStereo, kStereo, u"Stereo In", u"Stereo Out"},
	};

	HostApplication host;
	auto gain = makeInitialisedGain (&host);
	int stepIndex = 0;
	// With an empty `ins`, `data()` may be null; the request then carries a count of 0.
	for (auto step : steps)
	{
		// Numbers the steps, so a failure names the step in the table.
		SCOPED_TRACE (stepIndex++);
		EXPECT_EQ (
		    gain->setBusArrangements (step.ins.data (), static_cast<int32> (step.ins.size ()),
		                              step.outs.data (), static_cast<int32> (step.outs.size ())),
		    step.result);
		EXPECT_EQ (arrangement (*gain, kInput), step.inArr);
		EXPECT_EQ (arrangement (*gain, kOutput), step.outArr);
		EXPECT_EQ (busName (*gain, kAudio, kInput), step.inName);
		EXPECT_EQ (busName (*gain, kAudio, kOutput), step.outName);
	}
}

TEST (ProcessorComponent, SampleSizes)
{
	auto gain = owned (new ProbedGain ());
	EXPECT_EQ (gain->canProcessSampleSize (kSample32), kResultTrue);
	EXPECT_EQ (gain->canProcessSampleSize (kSample64), kResultTrue);
	// Only kSample32 and kSample64 are accepted. Any other symbolic size is refused.
	EXPECT_EQ (gain->canProcessSampleSize (2), kResultFalse);
	EXPECT_EQ (gain->canProcessSampleSize (-1), kResultFalse);

	ProcessSetup setup{kRealtime, kSample64, 512, 48000.};
	EXPECT_EQ (gain->setupProcessing (setup), kResultOk);
	EXPECT_EQ (gain->processSetup.symbolicSampleSize, kSample64);

	// A refused size keeps the previous one; the rest of the set-up is already taken.
	ProcessSetup refused{kOffline, 2, 128, 96000.};
	// The call reports the refusal even though it still takes the mode, block size and rate.
	EXPECT_EQ (gain->setupProcessing (refused), kResultFalse);
	EXPECT_EQ (gain->processSetup.symbolicSampleSize, kSample64);
	EXPECT_EQ (gain->processSetup.maxSamplesPerBlock, 128);
	EXPECT_EQ (gain->processSetup.processMode, kOffline);
	EXPECT_EQ (gain->processSetup.sampleRate, 96000.);
}

TEST (ProcessorComponent, ActivationRecomputesRateRatiosOnlyWhenTheRateChanges)
{
	struct Case
	{
		double rate;
		float rateScale;
		double lengthScale; // within 1e-6
		int updates;
	};
	// `rateScale` is 44100 divided by the rate (44100/48000 = 0.91875), and `lengthScale` is the
	// rate divided by 44100. An update count of 0 at 44100 means activating at that rate
	// recomputes nothing.
	const Case cases[] = {
	    {44100., 1.f, 1., 0},
	    {48000., 0.91875f, 48000. / 44100., 1},
	    {88200., 0.5f, 2., 1},
	    {22050., 2.f, 0.5, 1},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE (c.rate);
		HostApplication host;
		auto gain = owned (new ProbedGain ());
		ASSERT_EQ (gain->initialize (&host), kResultOk);
		ProcessSetup setup{kRealtime, kSample32, 512, c.rate};
		ASSERT_EQ (gain->setupProcessing (setup), kResultOk);

		EXPECT_EQ (gain->setActive (true), kResultOk);
		// The rate is kept as a float, so it is compared with the float-cast rate.
		EXPECT_EQ (gain->lastRate, static_cast<float> (c.rate));
		EXPECT_EQ (gain->rateScale, c.rateScale);
		// 48000/44100 is not exact, so `lengthScale` is checked only within a tolerance.
		// `rateScale` must match exactly.
		EXPECT_NEAR (gain->lengthScale, c.lengthScale, 1e-6);
		EXPECT_EQ (gain->rateUpdates, c.updates);

		// the same rate again computes nothing
		EXPECT_EQ (gain->setActive (false), kResultOk);
		EXPECT_EQ (gain->setActive (true), kResultOk);
		// A second activation at an unchanged rate adds no update.
		EXPECT_EQ (gain->rateUpdates, c.updates);
	}
}

TEST (ProcessorComponent, EveryActivationSendsItsMessageAndForgetsSentMeters)
{
	HostApplication host;
	auto gain = makeInitialisedGain (&host);
	auto peer = owned (new RecordingPeer ());
	ASSERT_EQ (gain->connect (peer), kResultOk);

	for (bool state : {true, false})
	{
		// Distinct values 0.1 to 0.4, so any one meter left uncleared shows up.
		for (int k = 0; k < 4; ++k)
			gain->sentMeterValues[k] = 0.1f * (k + 1);
		EXPECT_EQ (gain->setActive (state), kResultOk);
		for (float value : gain->sentMeterValues)
			EXPECT_EQ (value, 0.f);
	}
	// `RecordingPeer` stores each message as its ID, a colon and its text.
	EXPECT_EQ (peer->received, (std::vector<std::string>{"TextMessage:AGain::setActive (true)",
	                                                     "TextMessage:AGain::setActive (false)"}));
	gain->disconnect (peer);
}

TEST (ProcessorComponent, ActivationGoesOnWithoutPeerOrHost)
{
	// Neither initialised nor connected: activation must still succeed and clear the sent meters.
	auto alone = owned (new AGain ());
	alone->sentMeterValues[0] = 0.5f;
	EXPECT_EQ (alone->setActive (true), kResultOk);
	EXPECT_EQ (alone->sentMeterValues[0], 0.f);

	HostApplication host;
	auto unconnected = makeInitialisedGain (&host);
	EXPECT_EQ (unconnected->setActive (true), kResultOk);
	EXPECT_EQ (unconnected->setActive (false), kResultOk);
}

// Activation puts the kernel state, the anti-denormal offset and the meters back to those of
// a new processor; the parameters, and deactivation, leave everything as it is.
TEST (ProcessorComponent, ActivationStartsFromTheKernelStateOfANewProcessor)
{
	HostApplication host;
	auto gain = makeInitialisedGain (&host);
	// Never processed: its kernel state is what a new processor holds.
	const auto fresh = makeInitialisedGain (&host);
	// A rate other than the default. After activation the kernel must still equal that of a
	// processor never set up.
	ProcessSetup setup{kRealtime, kSample32, 512, 96000.};
	gain->setupProcessing (setup);
	gain->setActive (true);
	TestBlock<float> block (512);
	block.fillInputs (0.5f);
	// Mode and width values that make the kernel move its delays and filters.
	block.setParam (kModeId, {0.6});
	block.setParam (kWidenId, {0.9});
	gain->process (block.data);
	// Set by hand, so the phase certainly differs from the fresh processor's.
	gain->kernel.lfoPhase = 1.5f;
	// If processing had not moved the write index, the comparisons below would prove nothing.
	ASSERT_NE (gain->kernel.writeIndex, fresh->kernel.writeIndex);

	gain->setActive (false);
	// Taken after deactivation, so the check at the end shows that activation leaves the
	// parameters and sent meters alone.
	const auto parameters = snapshot (*gain);
	// Deactivation keeps the kernel as it was.
	EXPECT_EQ (gain->kernel.lfoPhase, 1.5f);
	EXPECT_NE (gain->meterValues[0], 0.f);

	gain->setActive (true);
	const SpatialState& k = gain->kernel;
	const SpatialState& f = fresh->kernel;
	// The delay lines are compared over their full `kDelayLineLength` samples.
	EXPECT_TRUE (std::equal (k.delayLine1, k.delayLine1 + kDelayLineLength, f.delayLine1));
	EXPECT_TRUE (std::equal (k.delayLine2, k.delayLine2 + kDelayLineLength, f.delayLine2));
	for (const auto& pair :
	     {std::make_pair (k.lpStateA, f.lpStateA), std::make_pair (k.lpStateB, f.lpStateB)})
	{
		EXPECT_EQ (pair.first.x1, pair.second.x1);
		EXPECT_EQ (pair.first.x2, pair.second.x2);
		EXPECT_EQ (pair.first.y1, pair.second.y1);
		EXPECT_EQ (pair.first.y2, pair.second.y2);
	}
	EXPECT_EQ (k.lfoPhase, f.lfoPhase);
	EXPECT_EQ (k.writeIndex, f.writeIndex);
	EXPECT_EQ (k.readIndex, f.readIndex);
	EXPECT_EQ (k.tapCounter, f.tapCounter);
	EXPECT_EQ (k.apState.x1, f.apState.x1);
	EXPECT_EQ (k.apState.y1, f.apState.y1);
	EXPECT_EQ (gain->antiDenormal, fresh->antiDenormal);
	EXPECT_EQ (std::vector<float> (gain->meterValues, gain->meterValues + 4),
	           std::vector<float> (fresh->meterValues, fresh->meterValues + 4));
	// Activation must not touch the parameters or the sent meters.
	EXPECT_EQ (snapshot (*gain), parameters);
}

} // namespace
} // namespace Test
} // namespace Vastor
