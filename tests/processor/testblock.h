// A block of audio bus 0 for tests: its own buffers, ProcessData and input and output
// parameter changes, with helpers to queue changes and read what was reported.
#pragma once

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "public.sdk/source/vst/hosting/parameterchanges.h"

#include "gtest/gtest.h"

#include <map>
#include <vector>

namespace Vastor
{
namespace Test
{

using namespace Steinberg;
using namespace Steinberg::Vst;

// One block of bus 0 with separate (or shared, when inPlace) input and output buffers.
template <typename SampleT>
struct TestBlock
{
	TestBlock (int32 numSamples, int32 numChannels = 2, bool inPlace = false)
	: inputs (numChannels, std::vector<SampleT> (numSamples))
	, outputs (numChannels, std::vector<SampleT> (numSamples))
	{
		for (int32 i = 0; i < numChannels; ++i)
		{
			// A host hands over real buffers also for a block of no samples; storage of
			// their own keeps these from being null.
			inputs[i].reserve (1);
			outputs[i].reserve (1);
			inPtrs.push_back (inputs[i].data ());
			outPtrs.push_back (inPlace ? inputs[i].data () : outputs[i].data ());
		}
		inBus.numChannels = numChannels;
		outBus.numChannels = numChannels;
		setChannels (inBus, inPtrs.data ());
		setChannels (outBus, outPtrs.data ());
		data.processMode = kRealtime;
		data.symbolicSampleSize = sizeof (SampleT) == sizeof (float) ? kSample32 : kSample64;
		data.numSamples = numSamples;
		data.numInputs = 1;
		data.numOutputs = 1;
		data.inputs = &inBus;
		data.outputs = &outBus;
		data.inputParameterChanges = &inChanges;
		data.outputParameterChanges = &outChanges;
	}
	TestBlock (const TestBlock&) = delete;
	TestBlock& operator= (const TestBlock&) = delete;

	// Adds a queue for id with the given points at sample offsets 0, 1, 2, ...
	void setParam (ParamID id, std::vector<double> points)
	{
		int32 index = 0;
		IParamValueQueue* queue = inChanges.addParameterData (id, index);
		for (size_t i = 0; i < points.size (); ++i)
			queue->addPoint (static_cast<int32> (i), points[i], index);
	}

	// The reported output changes: id -> the values of its points.
	std::map<ParamID, std::vector<double>> reported ()
	{
		std::map<ParamID, std::vector<double>> result;
		for (int32 i = 0; i < outChanges.getParameterCount (); ++i)
		{
			IParamValueQueue* queue = outChanges.getParameterData (i);
			auto& values = result[queue->getParameterId ()];
			for (int32 p = 0; p < queue->getPointCount (); ++p)
			{
				int32 offset = -1;
				ParamValue value = 0.;
				queue->getPoint (p, offset, value);
				EXPECT_EQ (offset, 0);
				values.push_back (value);
			}
		}
		return result;
	}

	void clearChanges ()
	{
		inChanges.clearQueue ();
		outChanges.clearQueue ();
	}

	void fillInputs (SampleT base)
	{
		for (size_t c = 0; c < inputs.size (); ++c)
			for (size_t i = 0; i < inputs[c].size (); ++i)
				inputs[c][i] = base * static_cast<SampleT> (c + 1) +
				               static_cast<SampleT> (i % 17) / static_cast<SampleT> (37);
	}

	std::vector<std::vector<SampleT>> inputs;
	std::vector<std::vector<SampleT>> outputs;
	std::vector<SampleT*> inPtrs;
	std::vector<SampleT*> outPtrs;
	AudioBusBuffers inBus{};
	AudioBusBuffers outBus{};
	ParameterChanges inChanges{16};
	ParameterChanges outChanges{4};
	ProcessData data{};

private:
	static void setChannels (AudioBusBuffers& bus, float** channels)
	{
		bus.channelBuffers32 = channels;
	}
	static void setChannels (AudioBusBuffers& bus, double** channels)
	{
		bus.channelBuffers64 = channels;
	}
};

} // namespace Test
} // namespace Vastor
