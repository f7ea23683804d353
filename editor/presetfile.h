// Reading and writing preset files safely: only regular files, never blocking on a
// FIFO or device, and a save that either replaces the file whole or leaves it as it was.
#pragma once

#include <cstddef>
#include <string>

namespace Steinberg
{
namespace Vst
{

// Why a preset file was not read or written.
enum class PresetFileResult
{
	kDone,
	kNotAFile,  // the name is a folder, FIFO, device or socket
	kNameTaken, // a file of that name exists and was not to be replaced
	kDenied,    // the file is read-only, or its folder or the file system refuses writing
	kNoRoom,    // the disk, a quota or a file-size limit is full
	kNoPath,    // the name is too long, or its folder does not exist
	kFailed,    // the file did not open, or reading or writing it failed otherwise
	kTooLarge   // the file does not fit the buffer
};

// Reads the regular file at name into buffer (bufferSize bytes) and ends it with a zero
// byte; length is the number of bytes read. Opening never waits for a FIFO's writer.
PresetFileResult readPresetFile (const char* name, char* buffer, std::size_t bufferSize,
                                 std::size_t& length);

// Writes bytes to a new temporary file beside name and, once every byte is written and
// the file closed, puts it in place of name: replacing an existing regular file (through
// a symbolic link, the file it names) only when mayReplace, keeping its permissions. On
// any failure the file at name is untouched and the temporary file is removed.
PresetFileResult writePresetFile (const char* name, const std::string& bytes, bool mayReplace);

} // namespace Vst
} // namespace Steinberg
