// myVST3Editor2: construction, opening, closing, destruction and the status line.

#include "editor/myvst3editor2.h"
#include "controller/groupbypass.h"
#include "editor/clipboard.h"
#include "editor/x11runloop.h"
#include "editor/x11window.h"

#include "entry/ids.h"

#include "vstgui/lib/cframe.h"
#include "vstgui/lib/controls/ctextlabel.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace Steinberg
{
namespace Vst
{

namespace
{

const VSTGUI::CColor kFrameBackground (52, 52, 52, 255);
const VSTGUI::CColor kStatusFontColor (100, 100, 100, 255);
const VSTGUI::CColor kInvisible (255, 255, 255, 0);
const VSTGUI::CRect kStatusRect (10, 675, 130, 695);

// VSTGUI's registrations and the preset clipboard are both served by the run loop of the
// window opened last of those still open, and by none while no window is open.
void windowOpens (const void* window, FUnknown* plugFrame)
{
	openX11Window (window, plugFrame);
	TextClipboard::shared ().serveWith (servingHostRunLoop ());
}

void windowCloses (const void* window)
{
	closeX11Window (window);
	TextClipboard::shared ().serveWith (servingHostRunLoop ());
}

} // namespace

//------------------------------------------------------------------------
myVST3Editor2::myVST3Editor2 (EditController* editController, VSTGUI::UTF8StringPtr templateName,
                              VSTGUI::UTF8StringPtr descriptionFile)
: VST3Editor (editController, templateName, descriptionFile)
{
	lastTick = 0;
	statusLabel = nullptr;
}

//------------------------------------------------------------------------
myVST3Editor2::~myVST3Editor2 ()
{
	// Released without removed (): the base would leave the frame open, with its X window
	// and its timers in the host's run loop.
	if (getFrame ())
		removed ();
}

//------------------------------------------------------------------------
tresult PLUGIN_API myVST3Editor2::isPlatformTypeSupported (FIDString type)
{
	if (!type)
		return kInvalidArgument;
	return VST3Editor::isPlatformTypeSupported (type);
}

//------------------------------------------------------------------------
tresult PLUGIN_API myVST3Editor2::attached (void* parent, FIDString type)
{
	if (isPlatformTypeSupported (type) != kResultTrue)
		return kInvalidArgument;
	// VSTGUI's run loop goes on with a connection that failed and crashes: ask first.
	if (!canOpenX11Window (parent))
		return kResultFalse;
	const tresult result = VST3Editor::attached (parent, type);
	// The base reports success even when no window could be built (the description or its
	// template missing): the host hears of the failure, and the view is as before.
	if (result == kResultOk && !getFrame ())
	{
		EditorView::removed ();
		return kResultFalse;
	}
	return result;
}

//------------------------------------------------------------------------
bool PLUGIN_API myVST3Editor2::open (void* parent, const VSTGUI::PlatformType& type)
{
	// Attached again without removed (): the earlier window goes first.
	if (getFrame ())
		close ();
	// The window is always built at 1.0; the factory recorded by createView lasts until here.
	setZoomFactor (1.0);
	// The label of an earlier opening went with its frame. Building the template already
	// reports the bound controls' values to valueChanged, which must not reach that label.
	statusLabel = nullptr;
	// From here on this window's run loop serves VSTGUI (see x11runloop.h) and the clipboard.
	windowOpens (this, plugFrame);
	if (!VST3Editor::open (parent, type))
	{
		// The base has released the frame it made but still points to it; a later close
		// (removed) would use the freed frame.
		frame = nullptr;
		windowCloses (this);
		return false;
	}
	setUpFrame ();
	setIdleRate (100);
	return true;
}

//------------------------------------------------------------------------
void PLUGIN_API myVST3Editor2::close ()
{
	const uint32_t window = x11WindowOf (getFrame ());
	VST3Editor::close ();

	// The base closes the frame when it held the last reference and then forgets it;
	// otherwise it only gives its reference up and the frame keeps its window.
	if (frame)
		frame = nullptr;
	else
		destroyX11Window (window);
	statusLabel = nullptr;
	// After the last window nothing of ours stays in a host's run loop.
	windowCloses (this);
}

//------------------------------------------------------------------------
tresult PLUGIN_API myVST3Editor2::canResize ()
{
	// Only the zoom sets the window's size; a host must not offer the user to drag it.
	return kResultFalse;
}

//------------------------------------------------------------------------
void myVST3Editor2::setUpFrame ()
{
	auto* editorFrame = getFrame ();
	if (!editorFrame)
		return;

	editorFrame->setBackground (nullptr);
	editorFrame->setBackgroundColor (kFrameBackground);
	// After the base has applied the description's focus settings, so no focus is ever drawn.
	editorFrame->setFocusDrawingEnabled (false);

	const double zoom = editorFrame->getTransform ().m11;
	if (zoom > 0.0)
		baseSize =
		    VSTGUI::CPoint (editorFrame->getWidth () / zoom, editorFrame->getHeight () / zoom);

	std::snprintf (statusText, sizeof (statusText), "%s", "---");
	statusLabel = new VSTGUI::CTextLabel (kStatusRect, statusText, nullptr, 0);
	statusLabel->setFont (VSTGUI::kNormalFontVeryBig);
	statusLabel->setFontColor (kStatusFontColor);
	statusLabel->setBackColor (kInvisible);
	statusLabel->setFrameColor (kInvisible);
	statusLabel->setHoriAlign (VSTGUI::kLeftText);
	// The frame takes over the label's reference; the label lies above the template's views.
	editorFrame->addView (statusLabel);
}

//------------------------------------------------------------------------
void myVST3Editor2::showStatus (const char* format, ...)
{
	if (!statusLabel)
		return;
	va_list args;
	va_start (args, format);
	std::vsnprintf (statusText, sizeof (statusText), format, args);
	va_end (args);
	statusLabel->setText (VSTGUI::UTF8String (statusText));
	statusLabel->setDirty (true);
}

//------------------------------------------------------------------------
int32_t myVST3Editor2::currentGroup () const
{
	auto* editController = getController ();
	if (!editController)
		return -1;
	return groupIndex (editController->getParamNormalized (kGroupId));
}

} // namespace Vst
} // namespace Steinberg
