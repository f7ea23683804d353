// TextClipboard: the X11 CLIPBOARD selection on a connection of its own, or a store in the
// process when there is no X display.

#include "editor/clipboard.h"

#include "base/source/fobject.h"
#include "public.sdk/source/main/moduleinit.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>

namespace Steinberg
{
namespace Vst
{

namespace
{

// Calls the clipboard when the host's run loop finds the X connection readable.
class ClipboardEventHandler : public FObject, public Linux::IEventHandler
{
public:
	explicit ClipboardEventHandler (TextClipboard* owner)
	: clipboard (owner)
	{
	}

	void PLUGIN_API onFDIsSet (Linux::FileDescriptor) override
	{
		// A failed connection takes this handler off the host's run loop, and a host that
		// holds its reference only while the handler is registered lets it go meanwhile.
		const IPtr<ClipboardEventHandler> keepAlive (this);
		if (clipboard)
			clipboard->dispatchEvents ();
	}

	TextClipboard* clipboard;

	OBJ_METHODS (ClipboardEventHandler, FObject)
	DEFINE_INTERFACES
	DEF_INTERFACE (Linux::IEventHandler)
	END_DEFINE_INTERFACES (FObject)
	REFCOUNT_METHODS (FObject)
};

// The process's clipboard, made on first use.
TextClipboard* sharedClipboard = nullptr;

// Leave the host's run loop and the X server before the module goes away, and give the
// memory back: the module may be unloaded and loaded again in the same process.
ModuleTerminator shutdownSharedClipboard (
    [] ()
    {
	    if (!sharedClipboard)
		    return;
	    sharedClipboard->shutdown ();
	    delete sharedClipboard;
	    sharedClipboard = nullptr;
    });

} // namespace

//------------------------------------------------------------------------
struct TextClipboard::Impl
{
	TextClipboard* clipboard;
	bool useDisplay;

	xcb_connection_t* connection{nullptr};
	xcb_window_t window{XCB_NONE};
	xcb_atom_t atomClipboard{XCB_NONE};
	xcb_atom_t atomTargets{XCB_NONE};
	xcb_atom_t atomUtf8{XCB_NONE};
	xcb_atom_t atomText{XCB_NONE};
	xcb_atom_t atomIncr{XCB_NONE};
	xcb_atom_t atomProperty{XCB_NONE};

	// The text: without X the store itself, with X what this clipboard serves while it owns
	// CLIPBOARD.
	std::string text;
	bool hasText{false};

	IPtr<Linux::IRunLoop> runLoop;
	IPtr<ClipboardEventHandler> handler;

	Impl (TextClipboard* owner, bool withDisplay)
	: clipboard (owner)
	, useDisplay (withDisplay)
	{
	}

	bool connect ();
	void disconnect ();
	bool connected ();
	void attach (Linux::IRunLoop* loop);
	void detach ();

	void setText (const char* newText);
	bool getText (std::string& out, std::size_t maxBytes);
	void dispatchEvents ();
	void handleEvent (xcb_generic_event_t* event);
	void answerRequest (const xcb_selection_request_event_t& request);
	bool ownerIsThisWindow ();
	bool requestText (xcb_atom_t target, std::chrono::steady_clock::time_point deadline,
	                  bool& refused);
	bool readProperty (std::string& out, std::size_t maxBytes);
};

//------------------------------------------------------------------------
bool TextClipboard::Impl::connect ()
{
	if (connection)
		return true;
	if (!useDisplay)
		return false;
	const char* display = std::getenv ("DISPLAY");
	if (!display || !*display)
		return false;

	int screenNumber = 0;
	connection = xcb_connect (nullptr, &screenNumber);
	if (xcb_connection_has_error (connection))
	{
		xcb_disconnect (connection);
		connection = nullptr;
		return false;
	}
	xcb_screen_iterator_t screens = xcb_setup_roots_iterator (xcb_get_setup (connection));
	for (int i = 0; i < screenNumber && screens.rem; ++i)
		xcb_screen_next (&screens);
	if (!screens.rem)
	{
		xcb_disconnect (connection);
		connection = nullptr;
		return false;
	}
	const xcb_screen_t* screen = screens.data;

	// A small input-only window that is never mapped: the selection's owner and requestor.
	window = xcb_generate_id (connection);
	xcb_create_window (connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
	                   XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);

	const char* names[] = {"CLIPBOARD", "TARGETS", "UTF8_STRING",
	                       "TEXT",      "INCR",    "VASTOR_CLIPBOARD"};
	xcb_atom_t* atoms[] = {&atomClipboard, &atomTargets, &atomUtf8,
	                       &atomText,      &atomIncr,    &atomProperty};
	xcb_intern_atom_cookie_t cookies[6];
	for (int i = 0; i < 6; ++i)
		cookies[i] = xcb_intern_atom (connection, 0, static_cast<uint16_t> (std::strlen (names[i])),
		                              names[i]);
	bool ok = true;
	for (int i = 0; i < 6; ++i)
	{
		xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply (connection, cookies[i], nullptr);
		if (reply)
			*atoms[i] = reply->atom;
		else
			ok = false;
		std::free (reply);
	}
	if (!ok)
	{
		xcb_disconnect (connection);
		connection = nullptr;
		return false;
	}
	xcb_flush (connection);
	return true;
}

//------------------------------------------------------------------------
void TextClipboard::Impl::disconnect ()
{
	detach ();
	if (connection)
		xcb_disconnect (connection);
	connection = nullptr;
	window = XCB_NONE;
	hasText = false;
	text.clear ();
}

//------------------------------------------------------------------------
// Connects on use; a connection that failed is dropped and a new one made. Without a
// connection the store in the process serves as the clipboard.
bool TextClipboard::Impl::connected ()
{
	if (connection && xcb_connection_has_error (connection))
		disconnect ();
	return connect ();
}

//------------------------------------------------------------------------
void TextClipboard::Impl::attach (Linux::IRunLoop* loop)
{
	if (!loop || !connection || runLoop.get () == loop)
		return;
	detach ();
	auto newHandler = owned (new ClipboardEventHandler (clipboard));
	if (loop->registerEventHandler (newHandler, xcb_get_file_descriptor (connection)) ==
	    kResultTrue)
	{
		runLoop = loop;
		handler = newHandler;
	}
	else
		newHandler->clipboard = nullptr;
}

//------------------------------------------------------------------------
void TextClipboard::Impl::detach ()
{
	if (runLoop && handler)
		runLoop->unregisterEventHandler (handler);
	if (handler)
		handler->clipboard = nullptr;
	handler = nullptr;
	runLoop = nullptr;
}

//------------------------------------------------------------------------
void TextClipboard::Impl::setText (const char* newText)
{
	text = newText ? newText : "";
	hasText = true;
	if (!connected ())
		return;
	xcb_set_selection_owner (connection, window, atomClipboard, XCB_CURRENT_TIME);
	hasText = ownerIsThisWindow ();
	if (!hasText)
		text.clear ();
	xcb_flush (connection);
}

//------------------------------------------------------------------------
bool TextClipboard::Impl::ownerIsThisWindow ()
{
	xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply (
	    connection, xcb_get_selection_owner (connection, atomClipboard), nullptr);
	bool isThis = reply && reply->owner == window;
	std::free (reply);
	return isThis;
}

//------------------------------------------------------------------------
bool TextClipboard::Impl::getText (std::string& out, std::size_t maxBytes)
{
	if (!connected ())
	{
		if (!hasText || text.size () >= maxBytes)
			return false;
		out = text;
		return true;
	}

	// Handle what is pending first, a loss of ownership among it.
	dispatchEvents ();
	if (!connection)
		return false; // the connection failed meanwhile, and the text with it
	if (hasText && ownerIsThisWindow ())
	{
		if (text.size () >= maxBytes)
			return false;
		out = text;
		return true;
	}

	auto deadline =
	    std::chrono::steady_clock::now () + std::chrono::milliseconds (kRequestTimeoutMs);
	for (xcb_atom_t target : {atomUtf8, static_cast<xcb_atom_t> (XCB_ATOM_STRING)})
	{
		bool refused = false;
		if (requestText (target, deadline, refused))
			return readProperty (out, maxBytes);
		if (!refused)
			return false; // no answer in time
	}
	return false;
}

//------------------------------------------------------------------------
// Asks the owner for CLIPBOARD as target and waits for its answer until deadline. True when the
// text lies in this window's property; refused tells a refusal apart from no answer.
bool TextClipboard::Impl::requestText (xcb_atom_t target,
                                       std::chrono::steady_clock::time_point deadline,
                                       bool& refused)
{
	xcb_delete_property (connection, window, atomProperty);
	xcb_convert_selection (connection, window, atomClipboard, target, atomProperty,
	                       XCB_CURRENT_TIME);
	xcb_flush (connection);

	int fd = xcb_get_file_descriptor (connection);
	for (;;)
	{
		while (xcb_generic_event_t* event = xcb_poll_for_event (connection))
		{
			if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY)
			{
				auto* notify = reinterpret_cast<xcb_selection_notify_event_t*> (event);
				if (notify->requestor == window && notify->selection == atomClipboard &&
				    notify->target == target)
				{
					bool answered = notify->property != XCB_NONE;
					std::free (event);
					refused = !answered;
					return answered;
				}
			}
			else
				handleEvent (event);
			std::free (event);
		}
		if (xcb_connection_has_error (connection))
			return false;
		auto remaining = std::chrono::duration_cast<std::chrono::milliseconds> (
		                     deadline - std::chrono::steady_clock::now ())
		                     .count ();
		if (remaining <= 0)
			return false;
		pollfd readable{fd, POLLIN, 0};
		poll (&readable, 1, static_cast<int> (remaining));
	}
}

//------------------------------------------------------------------------
bool TextClipboard::Impl::readProperty (std::string& out, std::size_t maxBytes)
{
	// Fetch up to maxBytes bytes (rounded up to whole 32-bit units); what is left over tells
	// whether the text is longer.
	uint32_t units = static_cast<uint32_t> ((maxBytes + 3) / 4);
	xcb_get_property_reply_t* reply = xcb_get_property_reply (
	    connection,
	    xcb_get_property (connection, 1, window, atomProperty, XCB_GET_PROPERTY_TYPE_ANY, 0, units),
	    nullptr);
	if (!reply)
		return false;
	bool accepted = false;
	std::size_t length = static_cast<std::size_t> (xcb_get_property_value_length (reply));
	if (reply->type != atomIncr && reply->format == 8 && length + reply->bytes_after < maxBytes)
	{
		const char* data = static_cast<const char*> (xcb_get_property_value (reply));
		out.assign (data, strnlen (data, length));
		accepted = true;
	}
	if (reply->bytes_after > 0 || reply->type == atomIncr)
		xcb_delete_property (connection, window, atomProperty);
	std::free (reply);
	xcb_flush (connection);
	return accepted;
}

//------------------------------------------------------------------------
void TextClipboard::Impl::dispatchEvents ()
{
	if (!connection)
		return;
	while (xcb_generic_event_t* event = xcb_poll_for_event (connection))
	{
		handleEvent (event);
		std::free (event);
	}
	xcb_flush (connection);
	// The server is gone or has dropped this client: the descriptor would read as ready for
	// ever. The text went with the connection; the next use connects again.
	if (xcb_connection_has_error (connection))
		disconnect ();
}

//------------------------------------------------------------------------
void TextClipboard::Impl::handleEvent (xcb_generic_event_t* event)
{
	switch (event->response_type & 0x7f)
	{
		case XCB_SELECTION_REQUEST:
			answerRequest (*reinterpret_cast<xcb_selection_request_event_t*> (event));
			break;
		case XCB_SELECTION_CLEAR:
		{
			// A clear can be older than a later copy of ours: only the server knows.
			auto* clear = reinterpret_cast<xcb_selection_clear_event_t*> (event);
			if (clear->selection == atomClipboard && clear->owner == window &&
			    !ownerIsThisWindow ())
			{
				hasText = false;
				text.clear ();
			}
			break;
		}
		default:
			break;
	}
}

//------------------------------------------------------------------------
void TextClipboard::Impl::answerRequest (const xcb_selection_request_event_t& request)
{
	xcb_selection_notify_event_t notify{};
	notify.response_type = XCB_SELECTION_NOTIFY;
	notify.time = request.time;
	notify.requestor = request.requestor;
	notify.selection = request.selection;
	notify.target = request.target;
	notify.property = XCB_NONE;

	// A requestor that names no property gets the answer in the target's (old clients).
	xcb_atom_t property = request.property != XCB_NONE ? request.property : request.target;
	if (hasText && request.selection == atomClipboard && request.owner == window)
	{
		if (request.target == atomTargets)
		{
			const xcb_atom_t targets[] = {atomTargets, atomUtf8, XCB_ATOM_STRING, atomText};
			xcb_change_property (connection, XCB_PROP_MODE_REPLACE, request.requestor, property,
			                     XCB_ATOM_ATOM, 32, 4, targets);
			notify.property = property;
		}
		else if (request.target == atomUtf8 || request.target == XCB_ATOM_STRING ||
		         request.target == atomText)
		{
			xcb_atom_t type =
			    request.target == atomUtf8 ? atomUtf8 : static_cast<xcb_atom_t> (XCB_ATOM_STRING);
			xcb_change_property (connection, XCB_PROP_MODE_REPLACE, request.requestor, property,
			                     type, 8, static_cast<uint32_t> (text.size ()), text.data ());
			notify.property = property;
		}
	}

	// The server copies a whole 32-byte event.
	char event[32]{};
	static_assert (sizeof (notify) <= sizeof (event), "an X event fits 32 bytes");
	std::memcpy (event, &notify, sizeof (notify));
	xcb_send_event (connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, event);
	xcb_flush (connection);
}

//------------------------------------------------------------------------
TextClipboard& TextClipboard::shared ()
{
	// Not destroyed with the module's statics: the module's terminator shuts it down and
	// deletes it while the host still runs.
	if (!sharedClipboard)
		sharedClipboard = new TextClipboard (true);
	return *sharedClipboard;
}

//------------------------------------------------------------------------
TextClipboard::TextClipboard (bool useDisplay)
: impl (new Impl (this, useDisplay))
{
}

//------------------------------------------------------------------------
TextClipboard::~TextClipboard ()
{
	impl->disconnect ();
}

//------------------------------------------------------------------------
void TextClipboard::setText (const char* text, Linux::IRunLoop* runLoop)
{
	impl->setText (text);
	if (impl->hasText)
		impl->attach (runLoop);
}

//------------------------------------------------------------------------
void TextClipboard::serveWith (Linux::IRunLoop* runLoop)
{
	if (!runLoop)
		impl->detach ();
	else if (impl->hasText)
	{
		impl->attach (runLoop);
		// Events xcb has already read leave the descriptor quiet: hand them on now.
		impl->dispatchEvents ();
	}
}

//------------------------------------------------------------------------
bool TextClipboard::getText (std::string& text, std::size_t maxBytes)
{
	return impl->getText (text, maxBytes);
}

//------------------------------------------------------------------------
void TextClipboard::dispatchEvents ()
{
	impl->dispatchEvents ();
}

//------------------------------------------------------------------------
bool TextClipboard::hasDisplay ()
{
	return impl->connected ();
}

//------------------------------------------------------------------------
int TextClipboard::getFileDescriptor ()
{
	return impl->connected () ? xcb_get_file_descriptor (impl->connection) : -1;
}

//------------------------------------------------------------------------
bool TextClipboard::ownsClipboard () const
{
	return impl->hasText;
}

//------------------------------------------------------------------------
void TextClipboard::shutdown ()
{
	impl->disconnect ();
}

} // namespace Vst
} // namespace Steinberg
