// Preset commands of the editor: copy and paste through the clipboard, load and save preset
// files, and the file dialogs that choose them.

#include "editor/clipboard.h"
#include "editor/myvst3editor2.h"
#include "editor/presetfile.h"
#include "editor/presettext.h"

#include "public.sdk/source/vst/vsteditcontroller.h"
#include "vstgui/lib/cfileselector.h"

#include <cstring>
#include <string>

namespace Steinberg
{
namespace Vst
{

static_assert (sizeof (myVST3Editor2::copyBuffer) == kPresetTextSize, "preset buffer size");
static_assert (sizeof (myVST3Editor2::textBuffer) == kPresetTextSize, "preset buffer size");
static_assert (sizeof (myVST3Editor2::presetPath) == kPresetPathSize, "preset path size");
static_assert (sizeof (myVST3Editor2::headerWord) == kPresetHeaderWordSize, "header word size");
static_assert (sizeof (myVST3Editor2::presetValues) / sizeof (float) == kPresetValueSlots,
               "preset value slots");

namespace
{

// The status line after a save that did not happen: what kept it from the file.
const char* presetSaveFailure (PresetFileResult result)
{
	switch (result)
	{
		case PresetFileResult::kNotAFile:
			return "Save: Not File";
		case PresetFileResult::kNameTaken:
			return "Save: Exists";
		case PresetFileResult::kDenied:
			return "Save: Denied";
		case PresetFileResult::kNoRoom:
			return "Save: Full";
		case PresetFileResult::kNoPath:
			return "Save: No Path";
		default:
			return "Save: Error";
	}
}

} // namespace

//------------------------------------------------------------------------
void myVST3Editor2::copyPreset ()
{
	double values[kPresetValueCount]{};
	if (auto* editController = getController ())
	{
		for (int i = 0; i < kPresetValueCount; ++i)
			values[i] = editController->getParamNormalized (kPresetParamIds[i]);
	}
	formatPresetText (values, copyBuffer, sizeof (copyBuffer));

	// The host's run loop (handed over with the plug frame) serves the clipboard's requests.
	FUnknownPtr<Linux::IRunLoop> runLoop (plugFrame);
	TextClipboard::shared ().setText (copyBuffer, runLoop);
}

//------------------------------------------------------------------------
bool myVST3Editor2::pastePreset ()
{
	std::string text;
	if (!TextClipboard::shared ().getText (text, sizeof (textBuffer)))
		return false;
	if (!presetTextHasProductWord (text.c_str ()))
		return false;
	if (!copyBounded (textBuffer, sizeof (textBuffer), text.c_str ()))
		return false;
	if (!parsePresetText ())
		return false;
	applyPreset ();
	return true;
}

//------------------------------------------------------------------------
bool myVST3Editor2::parsePresetText ()
{
	return scanPresetText (textBuffer, headerWord, presetVersion, presetValues, kPresetValueSlots);
}

//------------------------------------------------------------------------
void myVST3Editor2::applyPreset ()
{
	auto* editController = getController ();
	if (!editController)
		return;
	// One group edit where the host's handler offers it (otherwise the call does nothing), and
	// every value a complete edit of its parameter.
	editController->startGroupEdit ();
	for (int i = 0; i < kPresetValueCount; ++i)
	{
		const ParamID id = kPresetParamIds[i];
		editController->beginEdit (id);
		editController->setParamNormalized (id, presetValues[i]);
		// The host hears the value that the parameter holds after its clamping to 0..1, the
		// same that the window shows.
		editController->performEdit (id, editController->getParamNormalized (id));
		editController->endEdit (id);
	}
	editController->finishGroupEdit ();
}

//------------------------------------------------------------------------
void myVST3Editor2::loadPresetFile ()
{
	char name[kPresetFileNameSize];
	if (!makePresetFileName (presetPath, false, name, sizeof (name)))
		return;
	std::size_t length = 0;
	const PresetFileResult result = readPresetFile (name, textBuffer, sizeof (textBuffer), length);
	if (result == PresetFileResult::kNotAFile)
		showStatus ("Load: Not File");
	else if (result == PresetFileResult::kTooLarge)
		showStatus ("Load: Too Big");
	if (result != PresetFileResult::kDone)
		return;

	if (parsePresetText ())
		applyPreset ();
	else
		showStatus ("Load: Invalid");
}

//------------------------------------------------------------------------
void myVST3Editor2::savePresetFile ()
{
	copyPreset ();

	char name[kPresetFileNameSize];
	if (!makePresetFileName (presetPath, true, name, sizeof (name)))
	{
		showStatus ("%s", presetSaveFailure (PresetFileResult::kNoPath));
		return;
	}
	// The file dialog asks before replacing the name it returns, never the one that the
	// extension makes of it: a file of that name is only ever created, not replaced.
	const bool extended = std::strcmp (name, presetPath) != 0;
	copyBounded (presetPath, sizeof (presetPath), name);
	// Line feeds go out as CR LF.
	const PresetFileResult result = writePresetFile (name, presetFileBytes (copyBuffer), !extended);
	if (result != PresetFileResult::kDone)
		showStatus ("%s", presetSaveFailure (result));
}

//------------------------------------------------------------------------
void myVST3Editor2::runPresetDialog (bool save)
{
	using VSTGUI::CNewFileSelector;
	fileSelector = CNewFileSelector::create (getFrame (), save ? CNewFileSelector::kSelectSaveFile
	                                                           : CNewFileSelector::kSelectFile);
	if (!fileSelector)
		return;
	const VSTGUI::CFileExtension extension ("QOZ", "qoz");
	fileSelector->addFileExtension (extension);
	fileSelector->setDefaultExtension (extension);
	fileSelector->setTitle (save ? "Choose A Preset File To Save" : "Choose A Preset File To Load");
	if (fileSelector->runModal ())
	{
		// A path that does not fit presetPath is refused.
		const VSTGUI::UTF8StringPtr path = fileSelector->getSelectedFile (0);
		if (path && copyBounded (presetPath, sizeof (presetPath), path))
		{
			if (save)
				savePresetFile ();
			else
				loadPresetFile ();
		}
	}
	fileSelector->forget ();
	fileSelector = nullptr;
}

} // namespace Vst
} // namespace Steinberg
