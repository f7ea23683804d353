// The preset text and preset file formats: building, scanning and file names,
// as plain functions that do not depend on the process locale.
#pragma once

#include "pluginterfaces/vst/vsttypes.h"

#include <cstddef>
#include <string>

namespace Steinberg
{
namespace Vst
{

// The seven parameters a preset holds, in the order of its value lines, and their labels.
constexpr int kPresetValueCount = 7;
extern const ParamID kPresetParamIds[kPresetValueCount];
extern const char* const kPresetLabels[kPresetValueCount];

// The header line's text (without its line feed) and the product word that a paste looks for.
constexpr const char* kPresetHeader = "Vastor 020000";
constexpr const char* kPresetProductWord = "Vastor";
// The product word must lie wholly within this many bytes at the start of a pasted text.
constexpr std::size_t kPresetProductWordWindow = 19;

// Sizes of the editor's preset buffers (each holds one byte less and a zero byte).
constexpr std::size_t kPresetTextSize = 10000;
constexpr std::size_t kPresetHeaderWordSize = 43;
constexpr std::size_t kPresetPathSize = 1000;
// A file is opened through a name buffer of this size.
constexpr std::size_t kPresetFileNameSize = 256;
constexpr std::size_t kPresetValueSlots = 200;

// A text is a preset only from this version on.
constexpr float kPresetMinVersion = 10000.f;

// Writes the preset text for values (in the order of kPresetParamIds) into out and a zero
// byte after it. Numbers are printed as "%.10f" in the "C" locale, -0 as 0. Returns the text's
// length, or 0 with out[0] = 0 when it does not fit into outSize bytes.
std::size_t formatPresetText (const double (&values)[kPresetValueCount], char* out,
                              std::size_t outSize);

// Scans text as sscanf with "%42s %f%*s %f %*s %f ..." in the "C" locale: the first word into
// headerWord, the version, then seven times a label (dropped) and a value into values[0..6].
// values[0..valueCount) are zeroed first; valueCount must be at least kPresetValueCount.
// True when all nine items were read as finite numbers and the version is at least
// kPresetMinVersion; a value of -0 is then held as 0.
bool scanPresetText (const char* text, char (&headerWord)[kPresetHeaderWordSize], float& version,
                     float* values, std::size_t valueCount);

// True when the product word lies wholly within the first kPresetProductWordWindow bytes of
// text (case-sensitive).
bool presetTextHasProductWord (const char* text);

// Copies path into name (of nameSize bytes); for a save, ".vxr" is appended unless path holds
// ".vxr" anywhere. False, with name untouched, when the result does not fit.
bool makePresetFileName (const char* path, bool forSave, char* name, std::size_t nameSize);

// The bytes of a preset file for text: every line feed written as CR LF.
std::string presetFileBytes (const char* text);

// Copies the zero-terminated src into dst (of dstSize bytes) when it fits with its zero byte;
// otherwise returns false and leaves dst untouched.
bool copyBounded (char* dst, std::size_t dstSize, const char* src);

} // namespace Vst
} // namespace Steinberg
