// Class IDs and parameter IDs shared by the processor, the controller and the editor.
#pragma once

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/vst/vsttypes.h"

namespace Steinberg
{
namespace Vst
{

// "VST0" and "VSE0" in the first word; the other three words are shared.
static const FUID ProcessorUID (0x56535430, 0x56585276, 0x6173746F, 0x72000000);
static const FUID ControllerUID (0x56534530, 0x56585276, 0x6173746F, 0x72000000);

// Parameter ids; the editor's controls use the same numbers as tags.
enum ParamId : ParamID
{
	kWidenId = 0,
	kFreqId = 1,
	kColorId = 2,
	kFocusId = 3,
	kBypassId = 4,
	kDynamicId = 5,
	kCheckMonoId = 6,
	kModeId = 7,

	// read-only meters, reported by the processor per block
	kInLevelLId = 10,
	kInLevelRId = 11,
	kTrafoLevelLId = 12,
	kTrafoLevelRId = 13,

	kGroupId = 30,
	kBypGroupId = 31,

	kSizeId = 2000
};

} // namespace Vst
} // namespace Steinberg
