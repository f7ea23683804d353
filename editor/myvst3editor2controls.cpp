// myVST3Editor2::valueChanged: status line, zoom and the preset commands (the group bypass
// value goes to the controller with the parameter).

#include "editor/clipboard.h"
#include "editor/editortags.h"
#include "editor/myvst3editor2.h"
#include "entry/ids.h"

#include "vstgui/lib/controls/ccontrol.h"

namespace Steinberg
{
namespace Vst
{

namespace
{

// Zoom of the Size control: below about 0.255 gives 2.0, then 1.0, from about 0.755 on 0.75.
double zoomForSize (float v)
{
	const float index = v * 2.0f + 0.49f;
	if (!(index >= 0.0f && index < 3.0f))
		return 2.0;
	switch (static_cast<int32> (index))
	{
		case 1:
			return 1.0;
		case 2:
			return 0.75;
		default:
			return 2.0;
	}
}

// The rows of the parameters that the status line, the group table and the zoom follow.
bool showsParameter (int32 tag)
{
	switch (tag)
	{
		case kWidenId:
		case kFreqId:
		case kColorId:
		case kFocusId:
		case kBypassId:
		case kDynamicId:
		case kCheckMonoId:
		case kModeId:
		case kGroupId:
		case kBypGroupId:
		case kSizeId:
			return true;
		default:
			return false;
	}
}

bool pressed (float v)
{
	return static_cast<double> (v) > 0.5;
}

} // namespace

//------------------------------------------------------------------------
void myVST3Editor2::valueChanged (VSTGUI::CControl* control)
{
	const int32 tag = control->getTag ();
	const float v = control->getValue ();

	// VSTGUI's parameter binding also calls this for every value the host or the controller
	// sets on a bound control (on opening, on deferred updates, on automation, on the timer's
	// BypGroup push). Those are no edits of the user: like the base, the parameter rows act
	// only on a control being edited, so that opening neither zooms nor overwrites "---".
	if (showsParameter (tag) && !control->isEditing ())
	{
		VST3Editor::valueChanged (control);
		return;
	}

	switch (tag)
	{
		case kWidenId:
			showStatus ("Widen %.2f", static_cast<double> (v * 100.f));
			break;
		case kFreqId:
			showStatus ("Frequency");
			break;
		case kColorId:
			showStatus ("Color %.2f", static_cast<double> (v * 100.f));
			break;
		case kFocusId:
			showStatus ("Focus %.2f", static_cast<double> (v * 100.f));
			break;
		case kBypassId:
			showStatus ("Bypass");
			break;
		case kDynamicId:
			showStatus ("Dynamic");
			break;
		case kCheckMonoId:
			showStatus ("Check Mono");
			break;
		case kModeId:
			showStatus ("Mode");
			break;
		case kGroupId:
			showStatus ("Group %.0f", static_cast<double> (v + 1.f));
			break;
		case kBypGroupId:
			// The base hands the value to the controller, which stores it as the group's.
			showStatus ("Bypass %d", currentGroup ());
			break;
		case kSizeId:
			applyZoom (zoomForSize (v));
			break;

		// The preset buttons run on the press (value above 0.5) and never reach the base.
		case kLoadPresetTag:
			if (pressed (v))
				runPresetDialog (false);
			return;
		case kSavePresetTag:
			if (pressed (v))
				runPresetDialog (true);
			return;
		case kCopyPresetTag:
			if (pressed (v))
			{
				copyPreset ();
				// Only a clipboard that took the text has it for other programs.
				showStatus (TextClipboard::shared ().ownsClipboard () ? "Pr to Clip"
				                                                      : "Copy Failed");
			}
			return;
		case kPastePresetTag:
			if (pressed (v))
			{
				const bool applied = pastePreset ();
				showStatus (applied ? "Pr From Clip" : "Paste Failed");
			}
			return;

		default:
			break;
	}
	VST3Editor::valueChanged (control);
}

} // namespace Vst
} // namespace Steinberg
