// AGain: the audio processor component. Holds the parameter fields, the meter
// values it last reported and the spatial kernels' state, all inline.
#pragma once

#include "kernels/spatialstate.h"
#include "public.sdk/source/vst/vstaudioeffect.h"

namespace Steinberg
{
namespace Vst
{

class AGain : public AudioEffect
{
public:
	AGain ();

	static FUnknown* createInstance (void* context);

	// ComponentBase
	tresult receiveText (const char8* text) SMTG_OVERRIDE;

	// IPluginBase
	tresult PLUGIN_API initialize (FUnknown* context) SMTG_OVERRIDE;
	tresult PLUGIN_API terminate () SMTG_OVERRIDE;

	// IConnectionPoint
	tresult PLUGIN_API notify (IMessage* message) SMTG_OVERRIDE;

	// IComponent
	tresult PLUGIN_API setActive (TBool state) SMTG_OVERRIDE;
	tresult PLUGIN_API setState (IBStream* state) SMTG_OVERRIDE;
	tresult PLUGIN_API getState (IBStream* state) SMTG_OVERRIDE;

	// IAudioProcessor
	tresult PLUGIN_API setBusArrangements (SpeakerArrangement* inputs, int32 numIns,
	                                       SpeakerArrangement* outputs,
	                                       int32 numOuts) SMTG_OVERRIDE;
	tresult PLUGIN_API canProcessSampleSize (int32 symbolicSampleSize) SMTG_OVERRIDE;
	tresult PLUGIN_API setupProcessing (ProcessSetup& setup) SMTG_OVERRIDE;
	tresult PLUGIN_API process (ProcessData& data) SMTG_OVERRIDE;
	// How long the kernels ring on at the rate set up, in the mode and at the settings that
	// ring longest: the same for every mode, so that no parameter change alters it.
	uint32 PLUGIN_API getTailSamples () SMTG_OVERRIDE;

	// Recomputes rateScale and lengthScale from lastRate; called by setActive.
	virtual void updateSampleRate ();

	// The kernels over bus 0; each fills meterOut[4] and returns it.
	float* processSpatial32 (float* meterOut, Sample32** inputs, Sample32** outputs,
	                         int32 numChannels, int32 numSamples);
	float* processSpatial64 (float* meterOut, Sample64** inputs, Sample64** outputs,
	                         int32 numChannels, int32 numSamples);

	// Fields, in the order the processor lays them out.
	bool bBypass{false};
	float sentMeterValues[4]{0.f, 0.f, 0.f, 0.f};
	float fSize{0.5f};
	SpatialState kernel;
	float meterValues[4]{0.f, 0.f, 0.f, 0.f};
	bool bBypGroup{false};
	double antiDenormal{kAntiDenormalStart};
	float rateScale{1.f};
	float lengthScale{1.f};
	float lastRate{44100.f};
	float fWiden{0.2f};
	float fFreq{0.2f};
	float fColor{0.2f};
	float fFocus{0.f};
	float fDynamic{0.f};
	float fCheckMono{0.f};
	float fMode{0.f};
	// The kernels' tail at the rate of the last activation, and how much of it is still to
	// come: a block flagged silent on every channel read passes the kernel by only when
	// nothing is left ringing.
	uint32 tailSamples{0};
	uint32 ringLeft{0};

protected:
	// The parameter fields and rate ratios as the kernels take them.
	SpatialParams spatialParams () const;

private:
	// Both kernels: the block through the kernel state, then its meter values into meterOut.
	template <typename Sample>
	float* runSpatialKernel (float* meterOut, Sample** inputs, Sample** outputs, int32 numChannels,
	                         int32 numSamples);
	// process: after a kernel block, the ring still to come: the whole tail after sound,
	// less the block's samples after silence.
	void noteRing (bool silentInput, int32 numSamples);
	// process: the last point of each queue into its field.
	void applyParameterChanges (IParameterChanges& changes);
	void applyParameterValue (ParamID id, ParamValue value);
	// process: after a kernel block that left the kernel state non-finite, resets that state
	// and replaces the non-finite samples of the numWritten output channels the kernel wrote,
	// and the non-finite meter values, with silence.
	void recoverFromNonFiniteBlock (ProcessData& data, int32 numWritten, float meters[4]);
	// process: reports each meter that differs from its last sent value, then remembers all four.
	void reportMeters (IParameterChanges* outputChanges, const float meters[4]);
};

} // namespace Vst
} // namespace Steinberg
