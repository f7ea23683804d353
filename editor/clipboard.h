// TextClipboard: plain text on the system clipboard. With an X display it is the X11
// CLIPBOARD selection, served through the host's run loop; without one, a store in the process.
#pragma once

#include "pluginterfaces/gui/iplugview.h"

#include <cstddef>
#include <memory>
#include <string>

namespace Steinberg
{
namespace Vst
{

class TextClipboard
{
public:
	// The clipboard of the process, on the display named by DISPLAY.
	static TextClipboard& shared ();

	// useDisplay false: never connects to X, the text stays in this object.
	explicit TextClipboard (bool useDisplay);
	~TextClipboard ();

	// Puts text on the clipboard. With X this takes ownership of CLIPBOARD and answers other
	// programs' requests as long as it owns it; runLoop (may be null) serves the connection.
	void setText (const char* text, Linux::IRunLoop* runLoop);

	// While this clipboard's text is the clipboard's content, runLoop serves the connection
	// from now on (a window has opened or closed), and requests that came meanwhile are
	// answered. Null takes the connection off every run loop: requests then wait for the
	// next call with a run loop, or the next setText or getText.
	void serveWith (Linux::IRunLoop* runLoop);

	// The clipboard's text up to its first zero byte. False when the clipboard holds no text,
	// its owner does not answer within a bounded wait, or the text has maxBytes or more bytes.
	bool getText (std::string& text, std::size_t maxBytes);

	// Handles what the X server has sent: requests for the text, loss of ownership.
	void dispatchEvents ();

	// True when connected to an X display (connecting on first use).
	bool hasDisplay ();
	// The X connection's file descriptor, -1 without a display.
	int getFileDescriptor ();
	// True while this clipboard's text is the clipboard's content.
	bool ownsClipboard () const;

	// Leaves the run loop and closes the X connection; the next use connects again.
	void shutdown ();

	// How long getText waits for another program's answer.
	static constexpr int kRequestTimeoutMs = 500;

private:
	struct Impl;
	std::unique_ptr<Impl> impl;
};

} // namespace Vst
} // namespace Steinberg
