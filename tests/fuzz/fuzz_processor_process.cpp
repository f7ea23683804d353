// Fuzz target: the processor's process over a run of blocks, with everything a
// host may legally vary: the requested bus arrangements (the buffers then follow
// what the processor accepted), sample rate, block size limit and 32- or 64-bit
// samples from setupProcessing, block lengths up to that limit, parameter
// queues of any id with any number of points and any value (NaN, infinities and
// doubles beyond a float's range included; also queues that are missing or
// refuse reads, and output lists that refuse queues), silence flags, in-place
// buffers, flush calls without buses, buses whose channel arrays or channel
// pointers are null, events, and any audio (NaN and infinite samples included).
// Between blocks it may restore an arbitrary state stream (so parameters outside
// 0..1 reach the kernels) or deactivate and set up again. The first
// arrangement request also goes to the processor before initialize and after
// terminate, when it has no buses.
// Checks: process answers kResultOk and reports at most one point at offset 0
// for each of the four meter ids, each finite; no parameter field of the
// processor ever holds a non-finite value; a block without a bus or without
// channel buffers touches no audio and reports nothing; a silent block passes
// its flags on, clears separate outputs, keeps in-place ones and reports
// nothing; otherwise the output flags are cleared, a bypassed block outputs its
// exact input, and a processed block of finite samples with parameters within
// 0..1 outputs finite samples, whatever earlier blocks carried.
//
// Input: a set-up (see readSetup), then operations until the input ends.

#include "entry/ids.h"
#include "processor/again.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "tests/fuzz/fuzzhost.h"
#include "tests/fuzz/fuzzreader.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using Vastor::Fuzz::EventList;
using Vastor::Fuzz::FuzzReader;
using Vastor::Fuzz::ParamChanges;

namespace
{

// The processor of each run, built in place: it is large (its delay lines), and
// a fresh heap block per run would cost more than the run itself.
alignas (AGain) unsigned char processorStorage[sizeof (AGain)];

constexpr int32 kMaxBlockLimit = 4096;
constexpr int kMaxOperations = 40;

const SpeakerArrangement kArrangements[] = {
    SpeakerArr::kStereo, SpeakerArr::kMono,           kSpeakerL,
    kSpeakerC,           SpeakerArr::kEmpty,          SpeakerArr::k51,
    SpeakerArr::k30Cine, SpeakerArr::kStereoSurround, SpeakerArr::k71CineFullRear};
constexpr int kArrangementCount = sizeof (kArrangements) / sizeof (kArrangements[0]);

const SampleRate kRates[] = {44100., 48000., 88200.,  96000.,  22050.,
                             8000.,  11025., 176400., 192000., 384000.};

const ParamID kIds[] = {kWidenId,
                        kFreqId,
                        kColorId,
                        kFocusId,
                        kBypassId,
                        kDynamicId,
                        kCheckMonoId,
                        kModeId,
                        kInLevelLId,
                        kInLevelRId,
                        kTrafoLevelLId,
                        kTrafoLevelRId,
                        kGroupId,
                        kBypGroupId,
                        kSizeId,
                        8,
                        9,
                        14,
                        29,
                        32,
                        1999,
                        2001,
                        0xFFFFFFFFu,
                        12345};
constexpr int kIdCount = sizeof (kIds) / sizeof (kIds[0]);

// Normalized values a host sends: a grid over 0..1 and the points where switches and modes turn.
ParamValue readValue (FuzzReader& in)
{
	static const ParamValue kSpecial[] = {
	    0.,   0.5,  1.,  0.5000001, 0.4999999, 0.1,  0.3, 0.95, 0.9999999, 0.50000000000000011,
	    0.05, 0.99, NAN, INFINITY,  -INFINITY, 1e300};
	uint16_t v = in.u16 ();
	if (v >= 0xFF00)
		return kSpecial[v % (sizeof (kSpecial) / sizeof (kSpecial[0]))];
	return v / 65279.0;
}

struct Setup
{
	SpeakerArrangement requestIn[2]{SpeakerArr::kStereo, SpeakerArr::kStereo};
	SpeakerArrangement requestOut[2]{SpeakerArr::kStereo, SpeakerArr::kStereo};
	int32 numIns{1};
	int32 numOuts{1};
	ProcessSetup process{kRealtime, kSample32, 1024, 44100.};
};

Setup readSetup (FuzzReader& in)
{
	Setup s;
	uint8_t shape = in.u8 ();
	s.numIns = (shape & 0x30) == 0x30 ? 2 : ((shape & 0x30) == 0x20 ? 0 : 1);
	s.numOuts = (shape & 0xC0) == 0xC0 ? 2 : ((shape & 0xC0) == 0x80 ? 0 : 1);
	for (int i = 0; i < 2; ++i)
	{
		s.requestIn[i] = kArrangements[in.below8 (kArrangementCount)];
		s.requestOut[i] = kArrangements[in.below8 (kArrangementCount)];
	}
	s.process.processMode = static_cast<int32> (in.below8 (3));
	s.process.symbolicSampleSize = (shape & 1) ? kSample64 : kSample32;
	s.process.maxSamplesPerBlock = 1 + static_cast<int32> (in.below16 (kMaxBlockLimit));
	uint8_t rate = in.u8 ();
	s.process.sampleRate = rate < 200 ? kRates[rate % 10] : 1000. + in.below (767000);
	return s;
}

// The processor's life between activation and deactivation, as a host drives it.
class Session
{
public:
	explicit Session (AGain& processor)
	: processor (processor)
	{
	}

	void configure (Setup& s)
	{
		processor.setBusArrangements (s.requestIn, s.numIns, s.requestOut, s.numOuts);
		SpeakerArrangement in = 0;
		SpeakerArrangement out = 0;
		VASTOR_FUZZ_CHECK (processor.getBusArrangement (kInput, 0, in) == kResultOk);
		VASTOR_FUZZ_CHECK (processor.getBusArrangement (kOutput, 0, out) == kResultOk);
		inChannels = SpeakerArr::getChannelCount (in);
		outChannels = SpeakerArr::getChannelCount (out);
		// The processor accepts only arrangements with equal, non-zero channel counts.
		VASTOR_FUZZ_CHECK (inChannels >= 1 && inChannels <= 2 && inChannels == outChannels);
		VASTOR_FUZZ_CHECK (processor.setupProcessing (s.process) == kResultOk);
		setup = s.process;
	}

	void start ()
	{
		processor.setActive (true);
		processor.setProcessing (true);
	}

	void stop ()
	{
		processor.setProcessing (false);
		processor.setActive (false);
	}

	void block (FuzzReader& in)
	{
		int32 numSamples =
		    static_cast<int32> (in.below16 (static_cast<uint32_t> (setup.maxSamplesPerBlock) + 1));
		uint8_t flags = in.u8 ();
		bool inPlace = flags & 0x01;
		bool flush = (flags & 0x0E) == 0x0E; // no buses at all, as in a parameter flush
		bool noInputBus = (flags & 0x0E) == 0x0C;
		bool noOutputBus = (flags & 0x0E) == 0x0A;
		// Channels without buffers: null channel arrays (in place) or null channel pointers.
		bool noBuffers = (flags & 0x0E) == 0x06;
		bool withInputChanges = !(flags & 0x10);
		bool withOutputChanges = !(flags & 0x20);
		bool withEvents = flags & 0x40;
		bool silent = flags & 0x80;

		ParamChanges inputChanges;
		if (withInputChanges)
			readChanges (in, inputChanges, numSamples);
		ParamChanges outputChanges;
		outputChanges.capacity =
		    in.below8 (8) == 0 ? static_cast<int32> (in.below8 (4)) : ParamChanges::kMaxQueues;
		EventList events;
		if (withEvents)
			readEvents (in, events, numSamples);

		bool wide = setup.symbolicSampleSize == kSample64;
		size_t length = static_cast<size_t> (numSamples > 0 ? numSamples : 1);
		std::vector<float> in32[2], out32[2];
		std::vector<double> in64[2], out64[2];
		Sample32* inPtr32[2]{};
		Sample32* outPtr32[2]{};
		Sample64* inPtr64[2]{};
		Sample64* outPtr64[2]{};
		for (int32 c = 0; c < inChannels; ++c)
		{
			in32[c].assign (length, 0.f);
			in64[c].assign (length, 0.);
			fillAudio (in, in32[c], in64[c], numSamples);
			out32[c].assign (length, 12345.f);
			out64[c].assign (length, 12345.);
			inPtr32[c] = in32[c].data ();
			inPtr64[c] = in64[c].data ();
			outPtr32[c] = inPlace ? in32[c].data () : out32[c].data ();
			outPtr64[c] = inPlace ? in64[c].data () : out64[c].data ();
		}

		AudioBusBuffers inputBus;
		inputBus.numChannels = inChannels;
		inputBus.silenceFlags = silent ? (in.u8 () & ((1u << inChannels) - 1)) : 0;
		AudioBusBuffers outputBus;
		outputBus.numChannels = outChannels;
		outputBus.silenceFlags =
		    in.u8 () & ((1u << outChannels) - 1); // stale flags the processor must set
		Sample32* nullChannels[2]{};
		if (noBuffers)
		{
			inputBus.channelBuffers32 = inPlace ? nullptr : nullChannels;
			outputBus.channelBuffers32 = inPlace ? nullptr : nullChannels;
		}
		else if (wide)
		{
			inputBus.channelBuffers64 = inPtr64;
			outputBus.channelBuffers64 = outPtr64;
		}
		else
		{
			inputBus.channelBuffers32 = inPtr32;
			outputBus.channelBuffers32 = outPtr32;
		}

		ProcessData data;
		data.processMode = setup.processMode;
		data.symbolicSampleSize = setup.symbolicSampleSize;
		data.numSamples = numSamples;
		data.numInputs = flush || noInputBus ? 0 : 1;
		data.numOutputs = flush || noOutputBus ? 0 : 1;
		data.inputs = data.numInputs ? &inputBus : nullptr;
		data.outputs = data.numOutputs ? &outputBus : nullptr;
		data.inputParameterChanges = withInputChanges ? &inputChanges : nullptr;
		data.outputParameterChanges = withOutputChanges ? &outputChanges : nullptr;
		data.inputEvents = withEvents ? &events : nullptr;
		if (flush)
			data.numSamples = 0;

		const std::vector<float> before32[2] = {in32[0], in32[1]};
		const std::vector<double> before64[2] = {in64[0], in64[1]};
		const uint64 staleFlags = outputBus.silenceFlags;

		VASTOR_FUZZ_CHECK (processor.process (data) == kResultOk);
		checkMeterReport (outputChanges);
		checkParameterFields ();

		// What the block must have done to the audio, channel by channel.
		size_t bytes = static_cast<size_t> (data.numSamples) * (wide ? 8 : 4);
		auto input = [&] (int32 c) -> const void*
		{ return wide ? (const void*)inPtr64[c] : inPtr32[c]; };
		auto output = [&] (int32 c) -> const void*
		{ return wide ? (const void*)outPtr64[c] : outPtr32[c]; };
		auto original = [&] (int32 c) -> const void*
		{ return wide ? (const void*)before64[c].data () : before32[c].data (); };
		static const uint8_t zeros[kMaxBlockLimit * 8] = {};
		if (data.numInputs == 0 || data.numOutputs == 0 || noBuffers)
		{
			// No bus, or no buffers: nothing is touched and nothing reported.
			VASTOR_FUZZ_CHECK (outputChanges.count == 0);
			VASTOR_FUZZ_CHECK (outputBus.silenceFlags == staleFlags);
			for (int32 c = 0; c < inChannels; ++c)
			{
				VASTOR_FUZZ_CHECK (std::memcmp (input (c), original (c), bytes) == 0);
				if (!inPlace)
					VASTOR_FUZZ_CHECK (wide ? out64[c][0] == 12345. || numSamples == 0
					                        : out32[c][0] == 12345.f || numSamples == 0);
			}
		}
		else if (inputBus.silenceFlags != 0)
		{
			// Silent: the flags go through, separate outputs are cleared, in-place ones kept.
			VASTOR_FUZZ_CHECK (outputChanges.count == 0);
			VASTOR_FUZZ_CHECK (outputBus.silenceFlags == inputBus.silenceFlags);
			for (int32 c = 0; c < inChannels; ++c)
				VASTOR_FUZZ_CHECK (
				    std::memcmp (output (c), inPlace ? original (c) : zeros, bytes) == 0);
		}
		else
		{
			VASTOR_FUZZ_CHECK (outputBus.silenceFlags == 0);
			// Bypassed: every output holds exactly its input.
			if (processor.bBypass || processor.bBypGroup)
			{
				for (int32 c = 0; c < inChannels; ++c)
					VASTOR_FUZZ_CHECK (std::memcmp (output (c), original (c), bytes) == 0);
			}
			// Processed: finite samples in give finite samples out, also right after a block
			// that carried NaNs or infinities, while the parameters stay within 0..1.
			else if (parametersWithinRange ())
			{
				for (int32 c = 0; c < inChannels; ++c)
				{
					if (!allFinite (original (c), numSamples))
						return;
				}
				for (int32 c = 0; c < inChannels; ++c)
					VASTOR_FUZZ_CHECK (allFinite (output (c), numSamples));
			}
		}
	}

	void restoreState (FuzzReader& in)
	{
		uint8_t bytes[40];
		size_t length = in.below8 (41);
		in.bytes (bytes, length);
		Vastor::Fuzz::ByteStream stream (bytes, length);
		processor.setState (&stream);
	}

	void saveState ()
	{
		Vastor::Fuzz::ByteStream stream;
		processor.getState (&stream);
		VASTOR_FUZZ_CHECK (stream.bytes.size () == 36);
	}

private:
	void readChanges (FuzzReader& in, ParamChanges& changes, int32 numSamples)
	{
		int queues = in.below8 (ParamChanges::kMaxQueues + 1);
		for (int q = 0; q < queues; ++q)
		{
			uint8_t head = in.u8 ();
			auto* queue = changes.add (kIds[head % kIdCount]);
			if (!queue)
				break;
			queue->failReads = (head & 0xE0) == 0xE0;
			int points = in.below8 (5);
			for (int p = 0; p < points; ++p)
			{
				int32 offset = static_cast<int32> (
				    in.below16 (static_cast<uint32_t> (numSamples > 0 ? numSamples : 1)));
				int32 index = 0;
				queue->addPoint (offset, readValue (in), index);
			}
		}
		if (in.below8 (8) == 0)
			changes.holes = in.u8 ();
	}

	void readEvents (FuzzReader& in, EventList& events, int32 numSamples)
	{
		int count = in.below8 (EventList::kMaxEvents + 1);
		for (int i = 0; i < count; ++i)
		{
			Event e{};
			e.busIndex = 0;
			e.sampleOffset = static_cast<int32> (
			    in.below16 (static_cast<uint32_t> (numSamples > 0 ? numSamples : 1)));
			e.type = (in.u8 () & 1) ? Event::kNoteOffEvent : Event::kNoteOnEvent;
			if (e.type == Event::kNoteOnEvent)
			{
				e.noteOn.channel = static_cast<int16> (in.below8 (16));
				e.noteOn.pitch = static_cast<int16> (in.below8 (128));
				e.noteOn.velocity = in.u8 () / 255.f;
				e.noteOn.noteId = -1;
			}
			else
			{
				e.noteOff.channel = static_cast<int16> (in.below8 (16));
				e.noteOff.pitch = static_cast<int16> (in.below8 (128));
				e.noteOff.velocity = in.u8 () / 255.f;
				e.noteOff.noteId = -1;
			}
			events.addEvent (e);
		}
	}

	// Audio of one channel in both widths: silence, a sine, noise, raw bit
	// patterns (NaNs and infinities too), denormals or very large values.
	void fillAudio (FuzzReader& in, std::vector<float>& f, std::vector<double>& d, int32 numSamples)
	{
		uint8_t kind = in.u8 ();
		uint32_t seed = in.u32 () | 1u;
		for (int32 i = 0; i < numSamples; ++i)
		{
			double v = 0.;
			switch (kind % 7)
			{
				case 0:
					v = 0.;
					break;
				case 1:
					v = std::sin (0.001 * (1 + (seed & 0xFFF)) * i);
					break;
				case 2:
					seed = seed * 1664525u + 1013904223u;
					v = static_cast<int32_t> (seed) / 2147483648.0;
					break;
				case 3:
					v = (i < 64) ? static_cast<double> (in.rawFloat ()) : 0.;
					break;
				case 4:
					v = (i & 1) ? 1e-40 : -1e-42;
					break;
				case 5:
					v = (i & 1) ? 3e38 : -3e38;
					break;
				default:
					seed = seed * 1664525u + 1013904223u;
					v = (seed >> 28) == 0 ? NAN : ((seed >> 28) == 1 ? INFINITY : 0.25);
					break;
			}
			f[static_cast<size_t> (i)] = static_cast<float> (v);
			d[static_cast<size_t> (i)] = kind >= 128 ? 1e300 * v : v;
		}
	}

	bool allFinite (const void* samples, int32 numSamples) const
	{
		for (int32 i = 0; i < numSamples; ++i)
		{
			const bool finite = setup.symbolicSampleSize == kSample64
			                        ? std::isfinite (static_cast<const double*> (samples)[i])
			                        : std::isfinite (static_cast<const float*> (samples)[i]);
			if (!finite)
				return false;
		}
		return true;
	}

	void checkParameterFields () const
	{
		for (float value :
		     {processor.fWiden, processor.fFreq, processor.fColor, processor.fFocus,
		      processor.fDynamic, processor.fCheckMono, processor.fMode, processor.fSize})
			VASTOR_FUZZ_CHECK (std::isfinite (value));
	}

	bool parametersWithinRange () const
	{
		for (float value : {processor.fWiden, processor.fFreq, processor.fColor, processor.fFocus,
		                    processor.fDynamic, processor.fCheckMono, processor.fMode})
		{
			if (!(value >= 0.f && value <= 1.f))
				return false;
		}
		return true;
	}

	void checkMeterReport (ParamChanges& report)
	{
		VASTOR_FUZZ_CHECK (report.count <= 4);
		for (int32 q = 0; q < report.count; ++q)
		{
			const auto& queue = report.queues[q];
			VASTOR_FUZZ_CHECK (queue.id >= kInLevelLId && queue.id <= kTrafoLevelRId);
			VASTOR_FUZZ_CHECK (queue.count == 1);
			VASTOR_FUZZ_CHECK (queue.offsets[0] == 0);
			VASTOR_FUZZ_CHECK (std::isfinite (queue.values[0]));
		}
	}

	AGain& processor;
	ProcessSetup setup{kRealtime, kSample32, 1024, 44100.};
	int32 inChannels{2};
	int32 outChannels{2};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
	FuzzReader in (data, size);
	HostApplication host;
	auto* processor = new (processorStorage) AGain;
	Setup setup = readSetup (in);
	// Without buses (before initialize, after terminate) a request must be answered safely.
	processor->setBusArrangements (setup.requestIn, setup.numIns, setup.requestOut, setup.numOuts);
	processor->initialize (&host);
	{
		Session session (*processor);
		session.configure (setup);
		session.start ();
		for (int op = 0; op < kMaxOperations && !in.empty (); ++op)
		{
			uint8_t kind = in.u8 ();
			if (kind < 8)
			{
				session.stop ();
				Setup next = readSetup (in);
				session.configure (next);
				session.start ();
			}
			else if (kind < 24)
				session.restoreState (in);
			else if (kind < 28)
				session.saveState ();
			else
				session.block (in);
		}
		session.stop ();
	}
	processor->terminate ();
	processor->setBusArrangements (setup.requestIn, setup.numIns, setup.requestOut, setup.numOuts);
	processor->~AGain ();
	return 0;
}
