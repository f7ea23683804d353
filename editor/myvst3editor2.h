// myVST3Editor2: the plug-in window. A VST3Editor on the template "view" of
// "again.uidesc" with a status line, a 100 ms timer, zoom, group bypass and
// the preset commands.
#pragma once

#include "controller/groupbypass.h"

#include "vstgui/plugin-bindings/vst3editor.h"

#include <cstdint>

namespace VSTGUI
{
class CNewFileSelector;
class CTextLabel;
} // namespace VSTGUI

namespace Steinberg
{
namespace Vst
{

class myVST3Editor2 : public VSTGUI::VST3Editor
{
public:
	myVST3Editor2 (EditController* controller, VSTGUI::UTF8StringPtr templateName,
	               VSTGUI::UTF8StringPtr xmlFile);

	bool PLUGIN_API open (void* parent, const VSTGUI::PlatformType& type) override;
	void PLUGIN_API close () override;
	// The frame keeps the base size times the zoom: other sizes are refused, and a null
	// size is an invalid argument.
	tresult PLUGIN_API onSize (ViewRect* newSize) override;
	tresult PLUGIN_API checkSizeConstraint (ViewRect* rect) override;
	// kResultFalse: the window's size follows the zoom alone.
	tresult PLUGIN_API canResize () override;
	// Before anything is built: a platform type other than X11's window id is an invalid
	// argument; a parent that is no window on an X server this module can reach is refused
	// (kResultFalse), with nothing connected, created or registered.
	tresult PLUGIN_API attached (void* parent, FIDString type) override;
	// A null type is an invalid argument.
	tresult PLUGIN_API isPlatformTypeSupported (FIDString type) override;
	VSTGUI::CMessageResult notify (VSTGUI::CBaseObject* sender, const char* message) override;
	void valueChanged (VSTGUI::CControl* control) override;

	// One timer step at the given millisecond tick count; notify passes the frame's ticks.
	void timerTick (uint64_t now);

	// Sets the zoom; the frame's size becomes the base size times the zoom.
	void applyZoom (double factor);
	// The frame's size at zoom 1.0, taken at each opening; zero before the first.
	VSTGUI::CPoint baseSize;

	// Presets (text on the clipboard and in files).
	void copyPreset ();
	bool pastePreset ();
	bool parsePresetText ();
	void applyPreset ();
	void loadPresetFile ();
	void savePresetFile ();

	// Runs the load (save == false) or save dialog and the command on the chosen path.
	void runPresetDialog (bool save);

	uint32_t lastTick{0};
	char copyBuffer[10000]{};
	char presetPath[1000]{};
	char headerWord[43]{};
	float presetValues[200]{};
	float presetVersion{0.f};
	char textBuffer[10000]{};
	VSTGUI::CNewFileSelector* fileSelector{nullptr};
	char statusText[256]{};
	VSTGUI::CTextLabel* statusLabel{nullptr};

protected:
	// Closes a window that the host left open, so that no frame, X window or registration
	// in a host run loop outlives the view.
	~myVST3Editor2 () override;

	// Dark background, no focus drawing, a new status line showing "---" and the base size
	// from the frame that the base open has built; open calls it right after the base.
	void setUpFrame ();

	// Formats statusText and shows it, when the status line exists.
	void showStatus (const char* format, ...)
#if defined(__GNUC__)
	    __attribute__ ((format (printf, 2, 3)))
#endif
	    ;

	// The current group (0 to 3) from the Group parameter, or -1 when its value is not a number.
	int32_t currentGroup () const;

	// The size the frame has at its current zoom, in whole pixels as the host sees it.
	ViewRect zoomedSize () const;
};

} // namespace Vst
} // namespace Steinberg
