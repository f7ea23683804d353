// Preset commands of the editor. (Placeholder until the presets land.)

#include "editor/myvst3editor2.h"

namespace Steinberg {
namespace Vst {

void myVST3Editor2::copyPreset () {}
bool myVST3Editor2::pastePreset () { return false; }
bool myVST3Editor2::parsePresetText () { return false; }
void myVST3Editor2::applyPreset () {}
void myVST3Editor2::loadPresetFile () {}
void myVST3Editor2::savePresetFile () {}
void myVST3Editor2::runPresetDialog (bool save) {}

} // namespace Vst
} // namespace Steinberg
