// Fuzz target: the processor's process over a run of blocks, with everything a
// host may vary, legally or carelessly: the requested bus arrangements, sample
// rate, block size limit and 32- or 64-bit samples from setupProcessing, block
// lengths up to that limit, the block's own sample size (the other one, or one
// that means nothing), channel counts of each bus on their own (so that they
// differ from the arrangement and from each other; each pointer array exactly
// as long as its count), single null channel pointers, output buffers that are
// the other channel's input, parameter queues of any id with any number of
// points and any value (NaN, infinities and doubles beyond a float's range
// included; also queues that are missing or refuse reads, and output lists that
// refuse queues), silence flags with any bits, in-place buffers, flush calls
// without buses, buses whose channel arrays or channel pointers are null,
// events, and any audio (NaN and infinite samples included). Between blocks it
// may restore an arbitrary state stream or deactivate and set up again. The
// first arrangement request also goes to the processor before initialize and
// after terminate, when it has no buses.
// Checks: a block of an unknown sample size is refused and changes nothing;
// every other block answers kResultOk and reports at most one point at offset 0
// for each of the four meter ids, each finite; no parameter field of the
// processor ever holds a non-finite value; a block without a bus or without an
// output buffer touches no audio and reports nothing. The channels read are the
// smaller count of the two buses: a bypassed block gives each output its own
// input exactly (silence where it has none); a block flagged silent on every
// channel read while nothing rings from earlier sound passes those flags on,
// clears every output but those in place and reports the meters of silence;
// any other block is processed: one whose kernel lacks a channel buffer
// goes out silent and reports nothing; a processed block otherwise lets no
// non-finite sample out, whatever came in, and silences every output channel
// the kernel does not write.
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
#include <memory>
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
constexpr int32 kMaxChannels = 3; // per bus, in blocks whose channel counts are the host's own
const int32 kUnknownSampleSizes[4] = {2, -1, 0x7fffffff, -0x7fffffff - 1};

uint64 maskOf (int32 numChannels)
{
	return numChannels >= 64 ? ~uint64 (0) : (uint64 (1) << numChannels) - 1;
}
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

		// What a careless host gets wrong: the block's own sample size, channel counts that
		// differ from the arrangement and from each other, single null channel pointers,
		// output buffers that are the other channel's input.
		uint8_t layout = in.u8 ();
		int32 sampleSize = setup.symbolicSampleSize;
		if ((layout & 0x03) == 1)
			sampleSize = sampleSize == kSample32 ? kSample64 : kSample32;
		const bool knownSize = (layout & 0x03) != 2;
		if (!knownSize)
			sampleSize = kUnknownSampleSizes[(layout >> 5) & 3];
		int32 numIn = inChannels;
		int32 numOut = outChannels;
		uint8_t holes = 0;
		if (layout & 0x04)
		{
			numIn = (layout >> 3) & 3;
			numOut = (layout >> 5) & 3;
			holes = in.u8 ();
		}
		const bool crosswise = layout & 0x80;

		ParamChanges inputChanges;
		if (withInputChanges)
			readChanges (in, inputChanges, numSamples);
		ParamChanges outputChanges;
		outputChanges.capacity =
		    in.below8 (8) == 0 ? static_cast<int32> (in.below8 (4)) : ParamChanges::kMaxQueues;
		EventList events;
		if (withEvents)
			readEvents (in, events, numSamples);

		// Buffers of the block's width; an unknown size gets the set-up's.
		bool wide =
		    sampleSize == kSample64 || (!knownSize && setup.symbolicSampleSize == kSample64);
		size_t length = static_cast<size_t> (numSamples > 0 ? numSamples : 1);
		std::vector<float> in32[kMaxChannels], out32[kMaxChannels];
		std::vector<double> in64[kMaxChannels], out64[kMaxChannels];
		void* inBuffer[kMaxChannels]{};
		void* outBuffer[kMaxChannels]{};
		for (int32 c = 0; c < kMaxChannels; ++c)
		{
			in32[c].assign (length, 0.f);
			in64[c].assign (length, 0.);
			if (c < numIn)
				fillAudio (in, in32[c], in64[c], numSamples);
			out32[c].assign (length, 12345.f);
			out64[c].assign (length, 12345.);
			inBuffer[c] = wide ? (void*)in64[c].data () : in32[c].data ();
			outBuffer[c] = wide ? (void*)out64[c].data () : out32[c].data ();
		}
		if (inPlace)
		{
			for (int32 c = 0; c < numIn && c < numOut; ++c)
				outBuffer[c] = inBuffer[c];
		}
		if (crosswise && numIn >= 2 && numOut >= 2)
		{
			outBuffer[0] = inBuffer[1];
			outBuffer[1] = inBuffer[0];
		}
		// Pointer arrays of exactly the bus's channel count, so that a read past one is a
		// heap overflow.
		std::unique_ptr<void*[]> inArray (new void*[static_cast<size_t> (numIn)]);
		std::unique_ptr<void*[]> outArray (new void*[static_cast<size_t> (numOut)]);
		for (int32 c = 0; c < numIn; ++c)
			inArray[c] = (noBuffers || (holes >> c) & 1) ? nullptr : inBuffer[c];
		for (int32 c = 0; c < numOut; ++c)
			outArray[c] = (noBuffers || (holes >> (c + 3)) & 1) ? nullptr : outBuffer[c];

		AudioBusBuffers inputBus;
		inputBus.numChannels = numIn;
		inputBus.silenceFlags = silent ? in.u8 () : 0;
		AudioBusBuffers outputBus;
		outputBus.numChannels = numOut;
		outputBus.silenceFlags = in.u8 (); // stale flags the processor must set
		const bool noArrays = noBuffers && inPlace;
		inputBus.channelBuffers32 =
		    noArrays ? nullptr : reinterpret_cast<Sample32**> (inArray.get ());
		outputBus.channelBuffers32 =
		    noArrays ? nullptr : reinterpret_cast<Sample32**> (outArray.get ());

		ProcessData data;
		data.processMode = setup.processMode;
		data.symbolicSampleSize = sampleSize;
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

		std::vector<uint8_t> before[kMaxChannels];
		size_t bytes =
		    static_cast<size_t> (data.numSamples > 0 ? data.numSamples : 0) * (wide ? 8 : 4);
		for (int32 c = 0; c < kMaxChannels; ++c)
		{
			const auto* start = static_cast<const uint8_t*> (inBuffer[c]);
			before[c].assign (start, start + bytes);
		}
		const uint64 staleFlags = outputBus.silenceFlags;
		const std::vector<double> fieldsBefore = parameterFields ();

		// Whether the kernel still rings from sound before this block.
		const bool ringing = processor.ringLeft != 0;
		const tresult result = processor.process (data);
		checkMeterReport (outputChanges);
		checkParameterFields ();

		// What the block must have done to the audio, channel by channel.
		static const uint8_t zeros[kMaxBlockLimit * 8] = {};
		auto holds = [&] (void* buffer, const void* expected)
		{ return bytes == 0 || std::memcmp (buffer, expected, bytes) == 0; };
		// Nothing of the block touched: every input as it went in, every separate output
		// still stale.
		auto untouched = [&]
		{
			VASTOR_FUZZ_CHECK (outputChanges.count == 0);
			VASTOR_FUZZ_CHECK (outputBus.silenceFlags == staleFlags);
			for (int32 c = 0; c < kMaxChannels; ++c)
			{
				VASTOR_FUZZ_CHECK (holds (inBuffer[c], before[c].data ()));
				VASTOR_FUZZ_CHECK (numSamples == 0 ||
				                   (wide ? out64[c][0] == 12345. : out32[c][0] == 12345.f));
			}
		};
		const int32 numInArray = inputBus.channelBuffers32 ? numIn : 0;
		const int32 numOutArray = outputBus.channelBuffers32 ? numOut : 0;
		const int32 numRead = numInArray < numOutArray ? numInArray : numOutArray;
		bool anyOutput = false;
		for (int32 c = 0; c < numOutArray; ++c)
			anyOutput = anyOutput || outArray[c];
		const uint64 silence = inputBus.silenceFlags & maskOf (numRead);
		const bool silentInput = silence != 0 && silence == maskOf (numRead);
		const bool bypassed = processor.bBypass || processor.bBypGroup;

		if (!knownSize)
		{
			// Refused whole: no parameter, no audio, no flag, no report.
			VASTOR_FUZZ_CHECK (result == kInvalidArgument);
			VASTOR_FUZZ_CHECK (parameterFields () == fieldsBefore);
			untouched ();
			return;
		}
		VASTOR_FUZZ_CHECK (result == kResultOk);
		if (data.numInputs == 0 || data.numOutputs == 0 || !anyOutput)
		{
			// No bus, or nowhere to write: nothing is touched and nothing reported.
			untouched ();
			return;
		}
		if (silentInput && !bypassed && !ringing)
		{
			// Silent, with nothing ringing: the flags of the channels read go through, every
			// output written but those in place is cleared, and the meters report what the
			// kernel measures for zeros.
			VASTOR_FUZZ_CHECK (outputBus.silenceFlags == silence);
			for (int32 c = 0; c < numOutArray; ++c)
			{
				if (!outArray[c])
					continue;
				const bool kept = c < numRead && outArray[c] == inArray[c];
				VASTOR_FUZZ_CHECK (holds (outArray[c], kept ? before[c].data () : zeros));
			}
			for (int32 q = 0; q < outputChanges.count; ++q)
			{
				const auto& queue = outputChanges.queues[q];
				const bool balance = queue.id == kInLevelRId || queue.id == kTrafoLevelRId;
				VASTOR_FUZZ_CHECK (queue.values[0] == (balance ? 0.5 : 0.));
			}
			return;
		}

		const int32 kernelChannels = numRead < 2 ? numRead : 2;
		bool kernelComplete = kernelChannels > 0;
		for (int32 c = 0; c < kernelChannels; ++c)
			kernelComplete = kernelComplete && inArray[c] && outArray[c];
		if (!bypassed && !kernelComplete)
		{
			// The kernel lacks a channel: silence on every output, no report.
			VASTOR_FUZZ_CHECK (outputChanges.count == 0);
			VASTOR_FUZZ_CHECK (outputBus.silenceFlags == maskOf (numOutArray));
			for (int32 c = 0; c < numOutArray; ++c)
				VASTOR_FUZZ_CHECK (!outArray[c] || holds (outArray[c], zeros));
			return;
		}
		VASTOR_FUZZ_CHECK (outputBus.silenceFlags == 0);
		for (int32 c = 0; c < numOutArray; ++c)
		{
			if (!outArray[c])
				continue;
			if (bypassed)
			{
				// Every output holds exactly its own input, or silence where it has none.
				const bool through = c < numRead && inArray[c];
				VASTOR_FUZZ_CHECK (holds (outArray[c], through ? before[c].data () : zeros));
			}
			else if (c < kernelChannels)
			{
				// No non-finite sample leaves a processed block, whatever came in.
				VASTOR_FUZZ_CHECK (allFinite (outArray[c], numSamples, wide));
			}
			else
				VASTOR_FUZZ_CHECK (holds (outArray[c], zeros));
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

	static bool allFinite (const void* samples, int32 numSamples, bool wide)
	{
		for (int32 i = 0; i < numSamples; ++i)
		{
			const bool finite = wide ? std::isfinite (static_cast<const double*> (samples)[i])
			                         : std::isfinite (static_cast<const float*> (samples)[i]);
			if (!finite)
				return false;
		}
		return true;
	}

	std::vector<double> parameterFields () const
	{
		return {processor.fWiden,
		        processor.fFreq,
		        processor.fColor,
		        processor.fFocus,
		        processor.fDynamic,
		        processor.fCheckMono,
		        processor.fMode,
		        processor.fSize,
		        processor.bBypass ? 1. : 0.,
		        processor.bBypGroup ? 1. : 0.};
	}

	void checkParameterFields () const
	{
		for (float value :
		     {processor.fWiden, processor.fFreq, processor.fColor, processor.fFocus,
		      processor.fDynamic, processor.fCheckMono, processor.fMode, processor.fSize})
			VASTOR_FUZZ_CHECK (std::isfinite (value));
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
