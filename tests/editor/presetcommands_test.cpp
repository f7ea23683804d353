// The editor's preset commands on a real controller: copy, paste, load, save, what reaches the
// host, the preset buttons, and the clipboard with xclip on the other side.

#include "editor/clipboard.h"
#include "editor/editortags.h"
#include "editor/myvst3editor2.h"
#include "editor/presettext.h"

#include "clipboardtesthelpers.h"
#include "editortestsupport.h"
#include "entry/ids.h"

#include "vstgui/lib/coffscreencontext.h"
#include "vstgui/lib/controls/cbuttons.h"
#include "vstgui/lib/controls/ctextlabel.h"

#include "presetexamples.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Vastor
{
namespace Test
{
namespace
{

using namespace Steinberg::Vst;

// Values that no preset below carries, to see whether one was applied.
const double kUntouched = 0.4;

// The parameters a preset holds, in the order the host must hear of them.
const ParamID kOrder[] = {kWidenId, kFreqId, kColorId, kFocusId, kDynamicId, kCheckMonoId, kModeId};

// beginEdit, performEdit and endEdit of each preset parameter in turn, as the handler logs them.
std::vector<std::string> bracketedEdits ()
{
	std::vector<std::string> calls;
	for (ParamID id : kOrder)
		for (const char* call : {"begin ", "perform ", "end "})
			calls.push_back (call + std::to_string (id));
	return calls;
}

std::string readFile (const std::string& path)
{
	std::ifstream in (path, std::ios::binary);
	return std::string (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char> ());
}

void writeFile (const std::string& path, const std::string& bytes)
{
	std::ofstream out (path, std::ios::binary | std::ios::trunc);
	out << bytes;
}

bool exists (const std::string& path)
{
	struct stat info;
	return stat (path.c_str (), &info) == 0;
}

std::string replaced (std::string text, const char* from, const char* to)
{
	std::size_t at = text.find (from);
	EXPECT_NE (at, std::string::npos) << from;
	return text.replace (at, std::strlen (from), to);
}

//------------------------------------------------------------------------
class PresetCommands : public EditorTest::EditorFixture
{
protected:
	void SetUp () override
	{
		EditorFixture::SetUp ();
		for (ParamID id : {kWidenId, kFreqId, kColorId, kFocusId, kBypassId, kDynamicId,
		                   kCheckMonoId, kModeId, kGroupId, kBypGroupId, kSizeId})
			controller->setParamNormalized (id, kUntouched);
		outputDir = std::string (VASTOR_TEST_OUTPUT_DIR) + "/presets";
		mkdir (outputDir.c_str (), 0755);
	}

	void TearDown () override
	{
		plugView ()->setFrame (nullptr);
		EditorFixture::TearDown ();
	}

	void setExampleValues ()
	{
		for (ParamID id : kOrder)
			controller->setParamNormalized (id, 0.);
		controller->setParamNormalized (kWidenId, 0.2);
	}

	double value (ParamID id) { return controller->getParamNormalized (id); }

	// The editor as the host sees it.
	IPlugView* plugView () { return editor.editor; }

	void setPath (const std::string& path)
	{
		ASSERT_LT (path.size (), sizeof (editor->presetPath));
		std::snprintf (editor->presetPath, sizeof (editor->presetPath), "%s", path.c_str ());
	}

	std::string file (const char* name) { return outputDir + "/" + name; }

	// Nothing reached the controller's preset parameters or the host.
	void expectNothingApplied ()
	{
		EXPECT_TRUE (handler.calls.empty ());
		for (ParamID id : kOrder)
			EXPECT_EQ (value (id), kUntouched) << "parameter " << id;
	}

	// The controller holds these values for the seven parameters, and the host heard of each
	// in their order with the value the controller holds.
	void expectApplied (const std::vector<double>& held)
	{
		ASSERT_EQ (handler.edits.size (), 7u);
		for (std::size_t i = 0; i < 7; ++i)
		{
			EXPECT_EQ (handler.edits[i].id, kOrder[i]);
			EXPECT_EQ (handler.edits[i].value, held[i]) << "edit " << i;
			EXPECT_EQ (value (kOrder[i]), held[i]) << "parameter " << kOrder[i];
		}
		// Each value a complete edit of its parameter; a handler without group edits gets
		// no group.
		EXPECT_EQ (handler.calls, bracketedEdits ());
		for (ParamID id : {kBypassId, kGroupId, kBypGroupId, kSizeId})
			EXPECT_EQ (value (id), kUntouched) << "parameter " << id << " is not in a preset";
	}

	// The window's content with its status line, built as open does.
	void buildWindow ()
	{
		ASSERT_TRUE (editor->buildWithoutWindow ());
		ASSERT_NE (editor->statusLabel, nullptr);
		ASSERT_EQ (statusShown (), "---");
	}

	std::string statusShown () { return editor->statusLabel->getText ().getString (); }

	// Presses (1) or releases (0) a kick button with the tag.
	void button (int32 tag, float value)
	{
		auto* kick =
		    new VSTGUI::CKickButton (VSTGUI::CRect (0, 0, 20, 20), editor.editor, tag, nullptr);
		kick->setValue (value);
		editor->valueChanged (kick);
		kick->forget ();
	}

	EditorTest::RecordingHandler& handler{controller.handler};
	std::string outputDir;
};

//------------------------------------------------------------------------
TEST_F (PresetCommands, CopyBuildsTheTextOfTheCurrentValues)
{
	setExampleValues ();
	handler.clear ();
	editor->copyPreset ();
	EXPECT_STREQ (editor->copyBuffer, kExampleText);

	std::string onClipboard;
	ASSERT_TRUE (TextClipboard::shared ().getText (onClipboard, 10000));
	EXPECT_EQ (onClipboard, kExampleText);
	EXPECT_TRUE (handler.edits.empty ()) << "copying edits nothing";
}

TEST_F (PresetCommands, SaveWritesA154ByteFileThatLoadsBack)
{
	setExampleValues ();
	controller->setParamNormalized (kModeId, 1.0);
	std::remove (file ("roundtrip.vxr").c_str ());
	setPath (file ("roundtrip"));
	editor->savePresetFile ();

	EXPECT_STREQ (editor->presetPath, file ("roundtrip.vxr").c_str ());
	std::string bytes = readFile (file ("roundtrip.vxr"));
	EXPECT_EQ (bytes, replaced (kExampleFile, "Menu 0.0000000000", "Menu 1.0000000000"));
	EXPECT_EQ (bytes.size (), 154u);
	EXPECT_STREQ (editor->copyBuffer,
	              replaced (kExampleText, "Menu 0.0000000000", "Menu 1.0000000000").c_str ())
	    << "saving also copies";

	for (ParamID id : kOrder)
		controller->setParamNormalized (id, kUntouched);
	handler.clear ();
	editor->loadPresetFile ();
	expectApplied ({0.2f, 0, 0, 0, 0, 0, 1.0});
}

TEST_F (PresetCommands, SaveAppendsTheExtensionUnlessThePathHoldsIt)
{
	mkdir (file ("folder.vxr").c_str (), 0755);
	const struct
	{
		const char* chosen;
		const char* written;
	} cases[] = {
	    {"plain", "plain.vxr"},
	    {"named.vxr", "named.vxr"},
	    {"folder.vxr/inside", "folder.vxr/inside"},
	    {"before.vxr.bak", "before.vxr.bak"},
	    {"capitals.VXR", "capitals.VXR.vxr"},
	};
	setExampleValues ();
	for (const auto& c : cases)
	{
		std::remove (file (c.written).c_str ());
		setPath (file (c.chosen));
		editor->savePresetFile ();
		EXPECT_EQ (readFile (file (c.written)), kExampleFile) << c.chosen;
	}
	EXPECT_FALSE (exists (file ("capitals.VXR"))) << "capitals do not count as the extension";
}

// The file dialog asks before it returns the name of an existing file, but not about the name
// that the appended extension makes: no file of that name is replaced, whatever it is, while
// the copy to the clipboard still happens.
TEST_F (PresetCommands, SaveNeverReplacesAFileThatOnlyTheExtensionNames)
{
	const std::string kept = "kept by the user";
	writeFile (file ("target"), kept);
	writeFile (file ("taken.vxr"), kept);
	std::remove (file ("linked.vxr").c_str ());
	ASSERT_EQ (symlink (file ("target").c_str (), file ("linked.vxr").c_str ()), 0);
	std::remove (file ("dangling.vxr").c_str ());
	std::remove (file ("nowhere").c_str ());
	ASSERT_EQ (symlink (file ("nowhere").c_str (), file ("dangling.vxr").c_str ()), 0);

	setExampleValues ();
	for (const char* chosen : {"taken", "linked", "dangling"})
	{
		SCOPED_TRACE (chosen);
		std::remove (file (chosen).c_str ());
		TextClipboard::shared ().setText ("before the save", nullptr);
		std::memset (editor->copyBuffer, 0, sizeof (editor->copyBuffer));
		setPath (file (chosen));
		editor->savePresetFile ();
		EXPECT_FALSE (exists (file (chosen))) << "nor is the chosen name written instead";
		EXPECT_STREQ (editor->copyBuffer, kExampleText) << "the copy happens";
		std::string onClipboard;
		ASSERT_TRUE (TextClipboard::shared ().getText (onClipboard, 10000));
		EXPECT_EQ (onClipboard, kExampleText);
	}
	EXPECT_EQ (readFile (file ("taken.vxr")), kept);
	EXPECT_EQ (readFile (file ("target")), kept) << "a link is not followed";
	EXPECT_FALSE (exists (file ("nowhere"))) << "a dangling link is not followed";

	// The name with its extension is the one the dialog confirmed: it is replaced.
	setPath (file ("taken.vxr"));
	editor->savePresetFile ();
	EXPECT_EQ (readFile (file ("taken.vxr")), kExampleFile);
}

//------------------------------------------------------------------------
// A preset file that a failed save must leave as it was (Widen 0.9).
std::string oldFileBytes ()
{
	return replaced (kExampleFile, "Freq 0.2000000000", "Freq 0.9000000000");
}

// The temporary files a save left in the folder.
std::vector<std::string> temporaryFiles (const std::string& folder)
{
	std::vector<std::string> found;
	if (DIR* dir = opendir (folder.c_str ()))
	{
		while (dirent* entry = readdir (dir))
		{
			if (std::strncmp (entry->d_name, ".vxr-", 5) == 0)
				found.push_back (entry->d_name);
		}
		closedir (dir);
	}
	return found;
}

// Saves that cannot replace the file: what was there stays, byte for byte and of its kind,
// no temporary file is left, and the status line says why nothing was saved. None of them
// waits on a FIFO without a reader.
TEST_F (PresetCommands, SaveThatCannotBeDoneKeepsTheOldFileAndSaysWhy)
{
	struct Case
	{
		const char* name;
		const char* chosen;
		const char* existing; // the file that must stay as it was
		mode_t kind;          // of the existing file; 0: none
		const char* status;
	};
	const Case cases[] = {
	    {"read-only file", "readonly.vxr", "readonly.vxr", S_IFREG, "Save: Denied"},
	    {"FIFO", "fifo.vxr", "fifo.vxr", S_IFIFO, "Save: Not File"},
	    {"directory", "directory.vxr", "directory.vxr", S_IFDIR, "Save: Not File"},
	    {"name that the extension makes", "taken", "taken.vxr", S_IFREG, "Save: Exists"},
	    {"FIFO that the extension names", "pipe", "pipe.vxr", S_IFIFO, "Save: Exists"},
	    {"folder that does not exist", "no-such-folder/preset.vxr", nullptr, 0, "Save: No Path"},
	};
	buildWindow ();
	setExampleValues ();
	alarm (60); // a save that waits on the FIFO ends the run instead of hanging it
	for (const auto& c : cases)
	{
		SCOPED_TRACE (c.name);
		if (c.existing)
		{
			const std::string existing = file (c.existing);
			chmod (existing.c_str (), 0644);
			std::remove (existing.c_str ());
			rmdir (existing.c_str ());
			if (c.kind == S_IFREG)
			{
				writeFile (existing, oldFileBytes ());
			}
			else if (c.kind == S_IFIFO)
			{
				ASSERT_EQ (mkfifo (existing.c_str (), 0644), 0);
			}
			else
			{
				ASSERT_EQ (mkdir (existing.c_str (), 0755), 0);
			}
			if (std::string (c.name) == "read-only file")
			{
				ASSERT_EQ (chmod (existing.c_str (), 0444), 0);
			}
		}
		editor->statusLabel->setText ("---");
		setPath (file (c.chosen));
		editor->savePresetFile ();

		EXPECT_EQ (statusShown (), c.status);
		if (c.existing)
		{
			struct stat info;
			ASSERT_EQ (lstat (file (c.existing).c_str (), &info), 0);
			EXPECT_EQ (info.st_mode & S_IFMT, c.kind) << "still of its kind";
			if (c.kind == S_IFREG)
			{
				EXPECT_EQ (readFile (file (c.existing)), oldFileBytes ());
			}
		}
		EXPECT_EQ (temporaryFiles (outputDir), std::vector<std::string> ());
		EXPECT_STREQ (editor->copyBuffer, kExampleText) << "the copy happens all the same";
	}
	alarm (0);
	chmod (file ("readonly.vxr").c_str (), 0644);
}

// A disk that fills up part-way (here a file-size limit of 60 bytes, in a child process
// that ignores the signal the limit raises): the old 154-byte file stays whole.
TEST_F (PresetCommands, SaveOntoAFullDiskKeepsTheOldFile)
{
	GTEST_FLAG_SET (death_test_style, "threadsafe");
	const std::string target = file ("existing.vxr");
	writeFile (target, oldFileBytes ());
	ASSERT_EQ (readFile (target).size (), 154u);
	buildWindow ();
	setExampleValues ();
	setPath (target);
	auto saveUnderLimit = [this] ()
	{
		signal (SIGXFSZ, SIG_IGN);
		rlimit limit{};
		limit.rlim_cur = limit.rlim_max = 60;
		setrlimit (RLIMIT_FSIZE, &limit);
		editor->savePresetFile ();
		std::fprintf (stderr, "status [%s]\n", statusShown ().c_str ());
		std::_Exit (0);
	};
	EXPECT_EXIT (saveUnderLimit (), ::testing::ExitedWithCode (0), "status \\[Save: Full\\]");
	EXPECT_EQ (readFile (target), oldFileBytes ());
	EXPECT_EQ (temporaryFiles (outputDir), std::vector<std::string> ());

	// Without the limit the same save replaces it.
	editor->savePresetFile ();
	EXPECT_EQ (readFile (target), kExampleFile);
	EXPECT_EQ (statusShown (), "---") << "a save that succeeds says nothing";
}

// A save replaces the file in place: its permissions stay, and a link goes on naming the
// file it named, which now holds the new preset.
TEST_F (PresetCommands, SaveKeepsPermissionsAndLinks)
{
	const std::string target = file ("linked-target.vxr");
	const std::string link = file ("link.vxr");
	writeFile (target, oldFileBytes ());
	ASSERT_EQ (chmod (target.c_str (), 0640), 0);
	std::remove (link.c_str ());
	ASSERT_EQ (symlink (target.c_str (), link.c_str ()), 0);

	setExampleValues ();
	setPath (link);
	editor->savePresetFile ();

	struct stat info;
	ASSERT_EQ (lstat (link.c_str (), &info), 0);
	EXPECT_TRUE (S_ISLNK (info.st_mode));
	ASSERT_EQ (stat (target.c_str (), &info), 0);
	EXPECT_EQ (info.st_mode & 07777, 0640u);
	EXPECT_EQ (readFile (target), kExampleFile);
	EXPECT_EQ (temporaryFiles (outputDir), std::vector<std::string> ());
}

// A load refuses what is not a regular file at once, also a FIFO that no program writes to,
// and says so; nothing is applied.
TEST_F (PresetCommands, LoadOfSomethingOtherThanAFileSaysSo)
{
	const std::string fifo = file ("load-fifo.vxr");
	const std::string folder = file ("load-folder.vxr");
	std::remove (fifo.c_str ());
	ASSERT_EQ (mkfifo (fifo.c_str (), 0644), 0);
	mkdir (folder.c_str (), 0755);
	buildWindow ();
	std::snprintf (editor->textBuffer, sizeof (editor->textBuffer), "%s", "kept");
	alarm (60); // a load that waits on the FIFO ends the run instead of hanging it
	for (const std::string& path : {fifo, folder, std::string ("/dev/null")})
	{
		SCOPED_TRACE (path);
		editor->statusLabel->setText ("---");
		setPath (path);
		editor->loadPresetFile ();
		EXPECT_EQ (statusShown (), "Load: Not File");
		expectNothingApplied ();
		EXPECT_STREQ (editor->textBuffer, "kept");
	}
	alarm (0);
}

// "-0" in a preset is held as 0: the host hears +0, and the next copy writes the value as
// every other zero, so the text keeps its 146 bytes.
TEST_F (PresetCommands, NegativeZeroIsHeldAsZero)
{
	writeFile (file ("minus-zero.vxr"), replaced (kExampleFile, "Freq 0.2000000000", "Freq -0"));
	setPath (file ("minus-zero.vxr"));
	editor->loadPresetFile ();
	ASSERT_EQ (handler.editsOf (kWidenId).size (), 1u);
	EXPECT_FALSE (std::signbit (handler.editsOf (kWidenId)[0]));
	EXPECT_FALSE (std::signbit (value (kWidenId)));

	// Also a -0 that a host set reaches a copy as a plain zero.
	controller->setParamNormalized (kWidenId, -0.0);
	editor->copyPreset ();
	EXPECT_EQ (std::strlen (editor->copyBuffer), 146u);
	EXPECT_EQ (std::string (editor->copyBuffer), replaced (kExampleText, "0.2", "0.0"));
}

//------------------------------------------------------------------------
struct LoadCase
{
	const char* name;
	std::string bytes;
	bool applied;
	std::vector<double> reported;
};

TEST_F (PresetCommands, LoadTable)
{
	const std::string lf = kExampleText;
	const std::string crlf = kExampleFile;
	const std::vector<double> example = {0.2f, 0, 0, 0, 0, 0, 0};
	std::string padded = crlf + std::string (9999 - crlf.size (), ' ');
	const LoadCase cases[] = {
	    {"CR LF file", crlf, true, example},
	    {"LF file", lf, true, example},
	    {"another header word", replaced (crlf, "Vastor", "Foreign"), true, example},
	    {"another label word", replaced (crlf, "Shape", "Whatever"), true, example},
	    {"version 10000", replaced (crlf, "020000", "10000"), true, example},
	    {"version 9999.99", replaced (crlf, "020000", "9999.99"), false, {}},
	    {"six value lines", replaced (crlf, "Menu 0.0000000000\r\n", ""), false, {}},
	    {"a word where a number belongs", replaced (crlf, "0.2000000000", "much"), false, {}},
	    {"empty file", "", false, {}},
	    {"only the header", "Vastor 020000\r\n", false, {}},
	    {"over-long first word",
	     replaced (crlf, "Vastor", std::string (50, 'V').c_str ()),
	     false,
	     {}},
	    {"file of 9999 bytes", padded, true, example},
	    {"file of 10000 bytes", padded + " ", false, {}},
	    {"values outside 0 to 1",
	     replaced (replaced (crlf, "Freq 0.2000000000", "Freq 1.75"), "MidSide 0.0000000000",
	               "MidSide -0.5"),
	     true,
	     {1.0, 0, 0, 0, 0, 0, 0}},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE (c.name);
		for (ParamID id : kOrder)
			controller->setParamNormalized (id, kUntouched);
		handler.clear ();
		writeFile (file ("load.vxr"), c.bytes);
		setPath (file ("load.vxr"));
		editor->loadPresetFile ();
		if (c.applied)
			expectApplied (c.reported);
		else
			expectNothingApplied ();
	}
}

// A value outside 0..1 is held clamped by the controller, and the host hears the clamped value:
// what is heard is what the window shows.
TEST_F (PresetCommands, HostHearsTheValueTheControllerHolds)
{
	const struct
	{
		const char* text;
		double held;
	} cases[] = {
	    {"1.5", 1.0},    {"1.0000001", 1.0}, {"1e30", 1.0},  {"-0.25", 0.0},
	    {"-1e-30", 0.0}, {"-0", 0.0},        {"0.75", 0.75}, {"1", 1.0},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE (c.text);
		controller->setParamNormalized (kWidenId, kUntouched);
		handler.clear ();
		writeFile (file ("range.vxr"), replaced (kExampleFile, "Freq 0.2000000000",
		                                         (std::string ("Freq ") + c.text).c_str ()));
		setPath (file ("range.vxr"));
		editor->loadPresetFile ();
		EXPECT_EQ (value (kWidenId), c.held);
		EXPECT_EQ (handler.editsOf (kWidenId), std::vector<double>{c.held});
	}

	// The paste applies through the same road.
	handler.clear ();
	TextClipboard::shared ().setText (
	    replaced (kExampleText, "ZDrop 0.0000000000", "ZDrop 2.5").c_str (), nullptr);
	EXPECT_TRUE (editor->pastePreset ());
	expectApplied ({0.2f, 0, 0, 1.0, 0, 0, 0});
}

TEST_F (PresetCommands, LoadOfAMissingFileChangesNothing)
{
	std::snprintf (editor->textBuffer, sizeof (editor->textBuffer), "%s", "kept");
	setPath (file ("does-not-exist.vxr"));
	editor->loadPresetFile ();
	expectNothingApplied ();
	EXPECT_STREQ (editor->textBuffer, "kept");
}

// A path of more than 255 bytes: a file that exists there is neither read nor written.
TEST_F (PresetCommands, PathsLongerThanTheNameBufferAreRefused)
{
	std::string folder = outputDir;
	while (folder.size () < 300)
	{
		folder += "/" + std::string (40, 'd');
		mkdir (folder.c_str (), 0755);
	}
	std::string base = folder.substr (0, 250); // ends inside a folder name
	base = base.substr (0, base.rfind ('/'));
	std::string shortPath = base + "/" + std::string (255 - base.size () - 1, 'p');
	ASSERT_EQ (shortPath.size (), 255u);
	writeFile (shortPath, kExampleFile);
	std::string longPath = folder + "/preset.vxr";
	ASSERT_GT (longPath.size (), 255u);
	writeFile (longPath, kExampleFile);

	setPath (longPath);
	editor->loadPresetFile ();
	expectNothingApplied ();

	setPath (shortPath);
	editor->loadPresetFile ();
	expectApplied ({0.2f, 0, 0, 0, 0, 0, 0});

	// Save: 252 bytes and the extension would make 256.
	setExampleValues ();
	std::string savePath = base + "/" + std::string (252 - base.size () - 1, 's');
	ASSERT_EQ (savePath.size (), 252u);
	setPath (savePath);
	editor->savePresetFile ();
	EXPECT_FALSE (exists (savePath + ".vxr"));
	EXPECT_FALSE (exists (savePath));
	EXPECT_STREQ (editor->presetPath, savePath.c_str ());
	EXPECT_STREQ (editor->copyBuffer, kExampleText) << "the copy happens before the file";
}

//------------------------------------------------------------------------
TEST_F (PresetCommands, PasteAppliesAPresetFromTheClipboard)
{
	std::string text = replaced (kExampleText, "ZDrop 0.0000000000", "ZDrop 0.6250000000");
	TextClipboard::shared ().setText (text.c_str (), nullptr);
	EXPECT_TRUE (editor->pastePreset ());
	expectApplied ({0.2f, 0, 0, 0.625, 0, 0, 0});
	EXPECT_STREQ (editor->textBuffer, text.c_str ());
	EXPECT_STREQ (editor->headerWord, "Vastor");
}

TEST_F (PresetCommands, PasteLooksForTheProductWordInTheFirstNineteenBytes)
{
	// Leading blanks do not disturb the scan, only the product word's place.
	std::string at13 = std::string (13, ' ') + kExampleText;
	TextClipboard::shared ().setText (at13.c_str (), nullptr);
	EXPECT_TRUE (editor->pastePreset ());
	expectApplied ({0.2f, 0, 0, 0, 0, 0, 0});

	for (ParamID id : kOrder)
		controller->setParamNormalized (id, kUntouched);
	handler.clear ();
	std::snprintf (editor->textBuffer, sizeof (editor->textBuffer), "%s", "kept");
	std::string at14 = std::string (14, ' ') + kExampleText;
	TextClipboard::shared ().setText (at14.c_str (), nullptr);
	EXPECT_FALSE (editor->pastePreset ());
	expectNothingApplied ();
	EXPECT_STREQ (editor->textBuffer, "kept") << "a text without the word is not taken";
}

TEST_F (PresetCommands, PasteOfATextThatDoesNotParseKeepsItButAppliesNothing)
{
	std::string text = replaced (kExampleText, "020000", "9999");
	TextClipboard::shared ().setText (text.c_str (), nullptr);
	EXPECT_FALSE (editor->pastePreset ());
	expectNothingApplied ();
	EXPECT_STREQ (editor->textBuffer, text.c_str ());
}

// The scan reads these words as numbers; a text with one in place of any value is no preset,
// whether pasted or loaded, and what the controller holds stays a number that copies as one.
TEST_F (PresetCommands, ValuesThatAreNoFiniteNumberMakeNoPreset)
{
	const char* const lines[] = {
	    "Freq 0.2000000000", "Stress 0.0000000000",  "Shape 0.0000000000", "ZDrop 0.0000000000",
	    "Mix 0.0000000000",  "MidSide 0.0000000000", "Menu 0.0000000000"};
	const char* const numbers[] = {"nan", "-inf", "infinity", "NAN(123)", "1e39"};
	buildWindow ();
	for (const char* line : lines)
	{
		for (const char* number : numbers)
		{
			const std::string label (line, std::strchr (line, ' '));
			SCOPED_TRACE (label + " " + number);
			const std::string text = replaced (kExampleText, line, (label + " " + number).c_str ());
			for (ParamID id : kOrder)
				controller->setParamNormalized (id, kUntouched);
			handler.clear ();

			TextClipboard::shared ().setText (text.c_str (), nullptr);
			button (kPastePresetTag, 1.f);
			EXPECT_EQ (statusShown (), "Paste Failed");
			expectNothingApplied ();

			writeFile (file ("non-finite.vxr"), presetFileBytes (text.c_str ()));
			setPath (file ("non-finite.vxr"));
			editor->loadPresetFile ();
			expectNothingApplied ();
		}
	}
	editor->copyPreset ();
	EXPECT_EQ (std::string (editor->copyBuffer),
	           "Vastor 020000\nFreq 0.4000000000\nStress 0.4000000000\nShape 0.4000000000\n"
	           "ZDrop 0.4000000000\nMix 0.4000000000\nMidSide 0.4000000000\nMenu 0.4000000000\n");
}

TEST_F (PresetCommands, PasteRefusesAClipboardTextOf10000Bytes)
{
	std::snprintf (editor->textBuffer, sizeof (editor->textBuffer), "%s", "kept");
	std::string text = kExampleText;
	text += std::string (10000 - text.size (), ' ');
	TextClipboard::shared ().setText (text.c_str (), nullptr);
	EXPECT_FALSE (editor->pastePreset ());
	expectNothingApplied ();
	EXPECT_STREQ (editor->textBuffer, "kept");

	text.pop_back ();
	TextClipboard::shared ().setText (text.c_str (), nullptr);
	EXPECT_TRUE (editor->pastePreset ()) << "9999 bytes fit";
}

TEST_F (PresetCommands, PasteWithNoTextOnTheClipboardFails)
{
	if (!haveDisplay ())
		GTEST_SKIP () << "without X the process's store cannot be emptied";
	ClipboardProbe probe;
	ASSERT_TRUE (probe.ok ());
	probe.clear ();
	EXPECT_FALSE (editor->pastePreset ());
	expectNothingApplied ();
}

//------------------------------------------------------------------------
// A host that runs with a decimal-comma locale.
TEST_F (PresetCommands, DecimalCommaLocaleChangesNeitherTextNorValues)
{
	struct RestoreLocale
	{
		std::string previous = std::setlocale (LC_ALL, nullptr);
		~RestoreLocale () { std::setlocale (LC_ALL, previous.c_str ()); }
	} restore;
	ASSERT_NE (std::setlocale (LC_ALL, "de_DE.UTF-8"), nullptr)
	    << "the locale de_DE.UTF-8 is missing (scripts/install-deps.sh generates it)";
	std::string active = std::setlocale (LC_ALL, nullptr);

	setExampleValues ();
	editor->copyPreset ();
	EXPECT_STREQ (editor->copyBuffer, kExampleText);

	for (ParamID id : kOrder)
		controller->setParamNormalized (id, kUntouched);
	handler.clear ();
	EXPECT_TRUE (editor->pastePreset ());
	expectApplied ({0.2f, 0, 0, 0, 0, 0, 0});

	EXPECT_EQ (std::string (std::setlocale (LC_ALL, nullptr)), active);
	EXPECT_STREQ (std::localeconv ()->decimal_point, ",");
}

//------------------------------------------------------------------------
TEST_F (PresetCommands, CopyButtonShowsItsStatusOnPressOnly)
{
	setExampleValues ();
	buildWindow ();
	handler.clear ();
	button (kCopyPresetTag, 0.f);
	EXPECT_EQ (statusShown (), "---");
	EXPECT_STREQ (editor->copyBuffer, "") << "the release copies nothing";

	button (kCopyPresetTag, 1.f);
	EXPECT_EQ (statusShown (), "Pr to Clip");
	EXPECT_STREQ (editor->copyBuffer, kExampleText);
	EXPECT_TRUE (handler.edits.empty ()) << "the button reaches no parameter";
}

// A host whose handler offers group edits hears a preset, loaded or pasted, as one group of
// complete edits; a preset that is not applied opens no group.
TEST_F (PresetCommands, APresetIsOneGroupEditWhereTheHostOffersIt)
{
	handler.offerGroupEdits = true;
	controller->setComponentHandler (nullptr);
	controller->setComponentHandler (&handler);
	std::vector<std::string> grouped = bracketedEdits ();
	grouped.insert (grouped.begin (), "startGroup");
	grouped.push_back ("finishGroup");

	writeFile (file ("group.vxr"), kExampleFile);
	setPath (file ("group.vxr"));
	editor->loadPresetFile ();
	EXPECT_EQ (handler.calls, grouped) << "load";

	handler.clear ();
	TextClipboard::shared ().setText (kExampleText, nullptr);
	EXPECT_TRUE (editor->pastePreset ());
	EXPECT_EQ (handler.calls, grouped) << "paste";

	handler.clear ();
	writeFile (file ("group.vxr"), replaced (kExampleFile, "020000", "9999"));
	editor->loadPresetFile ();
	TextClipboard::shared ().setText ("no preset here", nullptr);
	EXPECT_FALSE (editor->pastePreset ());
	EXPECT_TRUE (handler.calls.empty ());
}

// A load that reads a file but finds no preset in it says why on the status line; a load that
// applies its preset leaves the line as it was.
TEST_F (PresetCommands, LoadThatFindsNoPresetSaysWhy)
{
	std::string padded = kExampleFile + std::string (10000 - std::strlen (kExampleFile), ' ');
	const struct
	{
		const char* name;
		std::string bytes;
		const char* status;
	} cases[] = {
	    {"valid", kExampleFile, "---"},
	    {"no number where one belongs", replaced (kExampleFile, "0.2000000000", "much"),
	     "Load: Invalid"},
	    {"version below 10000", replaced (kExampleFile, "020000", "9999"), "Load: Invalid"},
	    {"empty", "", "Load: Invalid"},
	    {"binary", std::string ("\0\xff\x01Vastor", 9), "Load: Invalid"},
	    {"10000 bytes", padded, "Load: Too Big"},
	    {"a megabyte", std::string (1 << 20, 'x'), "Load: Too Big"},
	};
	buildWindow ();
	for (const auto& c : cases)
	{
		SCOPED_TRACE (c.name);
		editor->statusLabel->setText ("---");
		writeFile (file ("status.vxr"), c.bytes);
		setPath (file ("status.vxr"));
		editor->loadPresetFile ();
		EXPECT_EQ (statusShown (), c.status);
	}
}

// A copy that the clipboard did not take says so, and the next that it takes says so again.
TEST_F (PresetCommands, CopyThatTheClipboardRefusesSaysSo)
{
	if (!haveDisplay ())
		GTEST_SKIP () << "without X the process's own store takes every copy";
	setExampleValues ();
	buildWindow ();
	TextClipboard& clipboard = TextClipboard::shared ();
	ASSERT_TRUE (clipboard.hasDisplay ());
	// The next use connects again, also after a failure here.
	struct Reconnect
	{
		~Reconnect () { TextClipboard::shared ().shutdown (); }
	} reconnect;
	// The X server is out of reach: the clipboard cannot be taken.
	ASSERT_EQ (::shutdown (clipboard.getFileDescriptor (), SHUT_RDWR), 0);
	button (kCopyPresetTag, 1.f);
	EXPECT_EQ (statusShown (), "Copy Failed");
	EXPECT_STREQ (editor->copyBuffer, kExampleText) << "the text is built all the same";
	EXPECT_FALSE (clipboard.ownsClipboard ());

	clipboard.shutdown ();
	button (kCopyPresetTag, 1.f);
	EXPECT_EQ (statusShown (), "Pr to Clip");
	std::string onClipboard;
	ASSERT_TRUE (clipboard.getText (onClipboard, 10000));
	EXPECT_EQ (onClipboard, kExampleText);
}

// Every text the preset commands show fits the status line in its own font.
TEST_F (PresetCommands, StatusTextsFitTheStatusLine)
{
	buildWindow ();
	auto offscreen = VSTGUI::COffscreenContext::create (VSTGUI::CPoint (300, 40));
	ASSERT_TRUE (offscreen);
	offscreen->beginDraw ();
	offscreen->setFont (editor->statusLabel->getFont ());
	const double room = editor->statusLabel->getViewSize ().getWidth () -
	                    2 * editor->statusLabel->getTextInset ().x;
	for (const char* text :
	     {"Pr to Clip", "Copy Failed", "Pr From Clip", "Paste Failed", "Load: Not File",
	      "Load: Too Big", "Load: Invalid", "Save: Not File", "Save: Exists", "Save: Denied",
	      "Save: Full", "Save: No Path", "Save: Error"})
		EXPECT_LE (offscreen->getStringWidth (text), room) << text;
	offscreen->endDraw ();
}

TEST_F (PresetCommands, PasteButtonShowsWhetherAPresetCame)
{
	buildWindow ();
	TextClipboard::shared ().setText ("no preset here", nullptr);
	button (kPastePresetTag, 1.f);
	EXPECT_EQ (statusShown (), "Paste Failed");
	expectNothingApplied ();

	TextClipboard::shared ().setText (kExampleText, nullptr);
	button (kPastePresetTag, 0.f);
	EXPECT_EQ (statusShown (), "Paste Failed") << "the release does nothing";
	button (kPastePresetTag, 0.5f);
	EXPECT_EQ (statusShown (), "Paste Failed") << "0.5 is no press";
	expectNothingApplied ();

	button (kPastePresetTag, 1.f);
	EXPECT_EQ (statusShown (), "Pr From Clip");
	expectApplied ({0.2f, 0, 0, 0, 0, 0, 0});
}

// Without zenity or kdialog VSTGUI has no file dialog, which acts as a cancelled one.
TEST_F (PresetCommands, DialogThatEndsWithoutAFileChangesNothing)
{
	if (access ("/usr/bin/zenity", X_OK) == 0 || access ("/usr/bin/kdialog", X_OK) == 0)
		GTEST_SKIP () << "a real file dialog would wait for a user";
	buildWindow ();
	setPath (file ("kept.vxr"));
	button (kLoadPresetTag, 1.f);
	button (kSavePresetTag, 1.f);
	EXPECT_STREQ (editor->presetPath, file ("kept.vxr").c_str ());
	EXPECT_EQ (editor->fileSelector, nullptr);
	EXPECT_EQ (statusShown (), "---");
	EXPECT_FALSE (exists (file ("kept.vxr")));
	expectNothingApplied ();
}

//------------------------------------------------------------------------
// xclip on the other side of the X11 clipboard, the host's run loop serving the plug-in.
class PresetCommandsWithXclip : public PresetCommands
{
protected:
	void SetUp () override
	{
		if (!haveDisplay ())
			GTEST_SKIP () << "no X display (DISPLAY is not set)";
		PresetCommands::SetUp ();
		plugFrame = Steinberg::owned (new RunLoopPlugFrame);
		plugView ()->setFrame (plugFrame);
	}

	IPtr<RunLoopPlugFrame> plugFrame;
};

TEST_F (PresetCommandsWithXclip, AnotherProgramPastesTheCopiedPreset)
{
	setExampleValues ();
	editor->copyPreset ();
	ASSERT_FALSE (plugFrame->handlers.empty ()) << "the copy serves through the host's run loop";
	ProgramResult result = runProgram ({"xclip", "-o", "-selection", "clipboard"}, "",
	                                   [this] () { plugFrame->runFor (20); });
	EXPECT_TRUE (result.exited);
	EXPECT_EQ (result.exitCode, 0);
	EXPECT_EQ (result.output, kExampleText);
}

TEST_F (PresetCommandsWithXclip, PasteAppliesAPresetCopiedByAnotherProgram)
{
	ClipboardProbe probe;
	ASSERT_TRUE (probe.ok ());
	probe.clear ();
	std::string text = replaced (kExampleText, "Mix 0.0000000000", "Mix 1.0000000000");
	BackgroundProgram xclip ({"xclip", "-i", "-selection", "clipboard", "-quiet", "-loops", "1"},
	                         text);
	ASSERT_TRUE (probe.waitForOwnerOtherThan (XCB_NONE, 5000));
	EXPECT_TRUE (editor->pastePreset ());
	expectApplied ({0.2f, 0, 0, 0, 1.0, 0, 0});
}

} // namespace
} // namespace Test
} // namespace Vastor
