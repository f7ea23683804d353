// Reading and writing preset files on their own: hostile names and buffers, files of the
// wrong kind, sizes at the buffer's edge, and what a save leaves behind.

#include "editor/presetfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace Vastor
{
namespace Test
{
namespace
{

using namespace Steinberg::Vst;

class PresetFileIo : public ::testing::Test
{
protected:
	// SetUp builds one shared folder under VASTOR_TEST_OUTPUT_DIR for every test in the fixture.
	// The result of mkdir is not checked, so a folder left by an earlier run is reused as it is.
	// Each test overwrites or removes the names it uses before relying on them.
	void SetUp () override
	{
		folder = std::string (VASTOR_TEST_OUTPUT_DIR) + "/preset-files";
		mkdir (folder.c_str (), 0755);
	}

	std::string path (const char* name) const { return folder + "/" + name; }

	// Binary mode keeps zero bytes and CR LF exactly as given. Truncation makes a short case
	// replace a longer earlier file completely, instead of leaving its tail behind.
	static void writeFile (const std::string& name, const std::string& bytes)
	{
		std::ofstream out (name, std::ios::binary | std::ios::trunc);
		out << bytes;
	}

	// Reads the whole file as raw bytes. A file that cannot be opened yields an empty string.
	static std::string readFile (const std::string& name)
	{
		std::ifstream in (name, std::ios::binary);
		return std::string (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char> ());
	}

	// Entries of the folder whose names a save's temporary files have.
	std::size_t temporaryFiles () const
	{
		// A folder that cannot be opened counts as having no temporary files.
		std::size_t count = 0;
		if (DIR* dir = opendir (folder.c_str ()))
		{
			while (dirent* entry = readdir (dir))
				count += std::strncmp (entry->d_name, ".vxr-", 5) == 0 ? 1 : 0;
			closedir (dir);
		}
		return count;
	}

	std::string folder;
};

// The buffer must also hold a terminating zero, so a 16-byte buffer takes at most 15 bytes of
// file. For example, 15 'a's give length 15 and a zero at index 15, while 16 'a's give kTooLarge.
TEST_F (PresetFileIo, ReadTakesWhatFitsAndRefusesTheRest)
{
	const std::string name = path ("read.vxr");
	struct Case
	{
		const char* what;
		std::string bytes;
		std::size_t bufferSize;
		PresetFileResult result;
	};
	const Case cases[] = {
	    {"empty file", "", 16, PresetFileResult::kDone},
	    {"one byte less than the buffer", std::string (15, 'a'), 16, PresetFileResult::kDone},
	    {"as long as the buffer", std::string (16, 'a'), 16, PresetFileResult::kTooLarge},
	    {"far too long", std::string (100000, 'a'), 16, PresetFileResult::kTooLarge},
	    {"zero bytes inside", std::string ("a\0b\r\n", 5), 16, PresetFileResult::kDone},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE (c.what);
		writeFile (name, c.bytes);
		// The buffer has 32 bytes but only 16 are passed, so bytes 16 to 31 act as a guard area.
		// The '#' fill makes any write past the stated size visible.
		char buffer[32];
		std::memset (buffer, '#', sizeof (buffer));
		// Length starts at 99 so the check can see that the call sets it, to 0 on a refusal.
		std::size_t length = 99;
		EXPECT_EQ (readPresetFile (name.c_str (), buffer, c.bufferSize, length), c.result);
		if (c.result == PresetFileResult::kDone)
		{
			// The length comes back from the call rather than from strlen, so the "a\0b\r\n" case
			// still compares all 5 bytes.
			EXPECT_EQ (std::string (buffer, length), c.bytes);
			EXPECT_EQ (buffer[length], 0);
		}
		else
		{
			EXPECT_EQ (length, 0u);
			EXPECT_EQ (buffer[0], '#') << "the buffer is untouched";
		}
		EXPECT_EQ (buffer[c.bufferSize], '#') << "nothing past the buffer";
	}
}

// Read refusals are kFailed for a null path, a null buffer or a zero size, kNoPath for an empty or
// missing name, and kNotAFile for a device or a folder. The buffer still reads "kept" after all of
// them.
TEST_F (PresetFileIo, HostileArgumentsAreRefused)
{
	char buffer[8] = "kept";
	std::size_t length = 99;
	EXPECT_EQ (readPresetFile (nullptr, buffer, sizeof (buffer), length),
	           PresetFileResult::kFailed);
	EXPECT_EQ (readPresetFile ("", buffer, sizeof (buffer), length), PresetFileResult::kNoPath);
	EXPECT_EQ (readPresetFile (path ("missing.vxr").c_str (), buffer, sizeof (buffer), length),
	           PresetFileResult::kNoPath);
	EXPECT_EQ (readPresetFile ("/dev/zero", buffer, sizeof (buffer), length),
	           PresetFileResult::kNotAFile);
	EXPECT_EQ (readPresetFile (folder.c_str (), buffer, sizeof (buffer), length),
	           PresetFileResult::kNotAFile);
	// The file "x" need not exist; these cases expect kFailed, so the buffer and size are refused
	// whatever the path names.
	EXPECT_EQ (readPresetFile (path ("x").c_str (), nullptr, 8, length), PresetFileResult::kFailed);
	EXPECT_EQ (readPresetFile (path ("x").c_str (), buffer, 0, length), PresetFileResult::kFailed);
	EXPECT_STREQ (buffer, "kept");

	// On the write side a null path gives kNoPath, not the kFailed that the read gives.
	EXPECT_EQ (writePresetFile (nullptr, "x", true), PresetFileResult::kNoPath);
	EXPECT_EQ (writePresetFile ("", "x", true), PresetFileResult::kNoPath);
	EXPECT_EQ (writePresetFile ("/", "x", true), PresetFileResult::kNotAFile);
	EXPECT_EQ (writePresetFile ("/dev/null", "x", true), PresetFileResult::kNotAFile);
	// A trailing slash makes the name a folder, so it is refused as not a file.
	EXPECT_EQ (writePresetFile ((folder + "/").c_str (), "x", true), PresetFileResult::kNotAFile);
	EXPECT_EQ (writePresetFile ((folder + "/missing/x.vxr").c_str (), "x", true),
	           PresetFileResult::kNoPath);
	// No refused write may leave a ".vxr-" temporary file behind.
	EXPECT_EQ (temporaryFiles (), 0u);
}

// With replace false an existing name gives kNameTaken and the file keeps its old bytes. With
// replace true the bytes are replaced exactly, zero bytes and CR LF included, and empty content
// leaves an empty file.
TEST_F (PresetFileIo, WriteCreatesReplacesOrKeepsAsAsked)
{
	const std::string name = path ("write.vxr");
	// Removing the file first lets the opening write with replace false succeed even after an
	// earlier run.
	std::remove (name.c_str ());
	EXPECT_EQ (writePresetFile (name.c_str (), "first", false), PresetFileResult::kDone);
	EXPECT_EQ (readFile (name), "first");
	EXPECT_EQ (writePresetFile (name.c_str (), "second", false), PresetFileResult::kNameTaken);
	EXPECT_EQ (readFile (name), "first");
	EXPECT_EQ (writePresetFile (name.c_str (), std::string ("third\0\r\n", 8), true),
	           PresetFileResult::kDone);
	EXPECT_EQ (readFile (name), std::string ("third\0\r\n", 8));
	EXPECT_EQ (writePresetFile (name.c_str (), "", true), PresetFileResult::kDone);
	EXPECT_EQ (readFile (name), "");

	// A link that names nothing is neither followed nor replaced.
	const std::string dangling = path ("dangling.vxr");
	std::remove (dangling.c_str ());
	// ASSERT, because every check below needs the link to exist.
	ASSERT_EQ (symlink (path ("nowhere").c_str (), dangling.c_str ()), 0);
	EXPECT_EQ (writePresetFile (dangling.c_str (), "x", true), PresetFileResult::kNoPath);
	EXPECT_EQ (writePresetFile (dangling.c_str (), "x", false), PresetFileResult::kNameTaken);
	struct stat info;
	// The link's target must still be missing, which shows the write did not go through the link.
	EXPECT_NE (stat (path ("nowhere").c_str (), &info), 0);
	EXPECT_EQ (temporaryFiles (), 0u);
}

} // namespace
} // namespace Test
} // namespace Vastor
