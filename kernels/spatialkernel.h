// The spatial kernels: one block of bus 0 through the selected mode and the
// output stage, and the block's four meter values.
#pragma once

#include "kernels/spatialstate.h"

namespace Steinberg
{
namespace Vst
{

// Processes numSamples samples (none when zero or negative) of the channels in
// `inputs` into `outputs`; with numChannels below 2, channel 0 serves as both
// sides. Inputs and outputs may be the same buffers. `antiDenormal` flips sign
// every sample. Writes input level, input side balance, output level and
// output side balance into meterValues. Sample is float or double.
template <typename Sample>
void processSpatialBlock (SpatialState& state, double& antiDenormal, const SpatialParams& params,
                          float meterValues[4], Sample** inputs, Sample** outputs,
                          int32_t numChannels, int32_t numSamples);

extern template void processSpatialBlock<float> (SpatialState&, double&, const SpatialParams&,
                                                 float[4], float**, float**, int32_t, int32_t);
extern template void processSpatialBlock<double> (SpatialState&, double&, const SpatialParams&,
                                                  float[4], double**, double**, int32_t, int32_t);

} // namespace Vst
} // namespace Steinberg
