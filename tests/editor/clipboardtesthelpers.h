// Helpers for the clipboard tests: a host run loop that the test turns by hand, a plug frame
// that hands it out, a child program (xclip) run while the run loop turns, and a look at the
// X server's CLIPBOARD owner.
#pragma once

#include "base/source/fobject.h"
#include "pluginterfaces/gui/iplugview.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Vastor
{
namespace Test
{

using namespace Steinberg;

// A host run loop for file descriptors; the test turns it with runFor.
class ManualRunLoop : public FObject, public Linux::IRunLoop
{
public:
	tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler,
	                                         Linux::FileDescriptor fd) override
	{
		if (!handler)
			return kInvalidArgument;
		handlers.push_back ({handler, fd});
		++registrations;
		return kResultTrue;
	}
	tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
	{
		auto it = std::find_if (handlers.begin (), handlers.end (),
		                        [&] (const Entry& e) { return e.handler.get () == handler; });
		if (it == handlers.end ())
			return kResultFalse;
		handlers.erase (it);
		return kResultTrue;
	}
	tresult PLUGIN_API registerTimer (Linux::ITimerHandler*, Linux::TimerInterval) override
	{
		return kNotImplemented;
	}
	tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler*) override { return kNotImplemented; }

	// Waits up to ms for a registered descriptor to become readable and calls its handlers.
	void runFor (int ms)
	{
		std::vector<pollfd> fds;
		for (auto& e : handlers)
			fds.push_back ({e.fd, POLLIN, 0});
		if (fds.empty ())
		{
			usleep (static_cast<useconds_t> (ms) * 1000);
			return;
		}
		if (poll (fds.data (), fds.size (), ms) <= 0)
			return;
		auto current = handlers;
		for (std::size_t i = 0; i < fds.size (); ++i)
		{
			if (fds[i].revents & (POLLIN | POLLHUP | POLLERR))
				current[i].handler->onFDIsSet (current[i].fd);
		}
	}

	struct Entry
	{
		IPtr<Linux::IEventHandler> handler;
		int fd;
	};
	std::vector<Entry> handlers;
	int registrations{0};

	OBJ_METHODS (ManualRunLoop, FObject)
	DEFINE_INTERFACES
	DEF_INTERFACE (Linux::IRunLoop)
	END_DEFINE_INTERFACES (FObject)
	REFCOUNT_METHODS (FObject)
};

// The host's frame around the plug-in view; like a host on Linux it also is the run loop.
class RunLoopPlugFrame : public ManualRunLoop, public IPlugFrame
{
public:
	tresult PLUGIN_API resizeView (IPlugView*, ViewRect*) override { return kResultTrue; }

	OBJ_METHODS (RunLoopPlugFrame, ManualRunLoop)
	DEFINE_INTERFACES
	DEF_INTERFACE (IPlugFrame)
	END_DEFINE_INTERFACES (ManualRunLoop)
	REFCOUNT_METHODS (ManualRunLoop)
};

// Starts a program with input written to its standard input (then closed). With out (a pipe),
// its standard output goes to out[1], which is closed here; without, its errors are discarded.
// Returns the process id, or -1.
inline pid_t spawnProgram (const std::vector<std::string>& args, const std::string& input, int* out)
{
	int in[2];
	if (pipe (in) != 0)
		return -1;
	const pid_t pid = fork ();
	if (pid == 0)
	{
		dup2 (in[0], STDIN_FILENO);
		close (in[0]);
		close (in[1]);
		if (out)
		{
			dup2 (out[1], STDOUT_FILENO);
			close (out[0]);
			close (out[1]);
		}
		else
		{
			const int devNull = open ("/dev/null", O_WRONLY);
			dup2 (devNull, STDERR_FILENO);
		}
		std::vector<char*> argv;
		for (auto& a : args)
			argv.push_back (const_cast<char*> (a.c_str ()));
		argv.push_back (nullptr);
		execvp (argv[0], argv.data ());
		_exit (127);
	}
	close (in[0]);
	if (out)
		close (out[1]);
	std::size_t written = 0;
	while (pid > 0 && written < input.size ())
	{
		const ssize_t n = write (in[1], input.data () + written, input.size () - written);
		if (n <= 0)
			break;
		written += static_cast<std::size_t> (n);
	}
	close (in[1]);
	return pid;
}

struct ProgramResult
{
	bool exited{false};
	int exitCode{-1};
	std::string output;
};

// Runs a program with input on its standard input, calling turn (which should wait a little,
// e.g. by turning a run loop) until it ends; stops it after timeoutMs.
inline ProgramResult runProgram (const std::vector<std::string>& args, const std::string& input,
                                 const std::function<void ()>& turn, int timeoutMs = 5000)
{
	ProgramResult result;
	int out[2];
	if (pipe (out) != 0)
		return result;
	const pid_t pid = spawnProgram (args, input, out);
	if (pid < 0)
		return result;
	fcntl (out[0], F_SETFL, O_NONBLOCK);

	auto deadline = std::chrono::steady_clock::now () + std::chrono::milliseconds (timeoutMs);
	bool outputOpen = true;
	int status = 0;
	for (;;)
	{
		char buffer[4096];
		ssize_t n = -1;
		while (outputOpen && (n = read (out[0], buffer, sizeof (buffer))) != 0)
		{
			if (n < 0)
				break;
			result.output.append (buffer, static_cast<std::size_t> (n));
		}
		if (n == 0)
			outputOpen = false;
		if (!result.exited && waitpid (pid, &status, WNOHANG) == pid)
			result.exited = true;
		if (result.exited && !outputOpen)
			break;
		if (std::chrono::steady_clock::now () > deadline)
			break;
		turn ();
	}
	if (!result.exited)
	{
		kill (pid, SIGTERM);
		waitpid (pid, &status, 0);
	}
	else if (WIFEXITED (status))
		result.exitCode = WEXITSTATUS (status);
	close (out[0]);
	return result;
}

// A program started in the background, stopped (if still running) when this goes away.
class BackgroundProgram
{
public:
	BackgroundProgram (const std::vector<std::string>& args, const std::string& input)
	{
		pid = spawnProgram (args, input, nullptr);
	}
	~BackgroundProgram () { stop (); }

	// True when the program ended by itself within ms.
	bool waitForExit (int ms)
	{
		auto deadline = std::chrono::steady_clock::now () + std::chrono::milliseconds (ms);
		while (pid > 0)
		{
			int status;
			if (waitpid (pid, &status, WNOHANG) == pid)
			{
				pid = -1;
				return true;
			}
			if (std::chrono::steady_clock::now () > deadline)
				return false;
			usleep (10000);
		}
		return false;
	}

	void stop ()
	{
		if (pid <= 0)
			return;
		kill (pid, SIGTERM);
		waitpid (pid, nullptr, 0);
		pid = -1;
	}

	pid_t pid{-1};
};

// A connection of the test's own to the X server, to look at and take the CLIPBOARD.
class ClipboardProbe
{
public:
	// Xvfb without -noreset restarts when its last client leaves and refuses connections
	// meanwhile: try for a while.
	ClipboardProbe ()
	{
		auto deadline = std::chrono::steady_clock::now () + std::chrono::seconds (5);
		for (;;)
		{
			connection = xcb_connect (nullptr, &screenNumber);
			if (!xcb_connection_has_error (connection) ||
			    std::chrono::steady_clock::now () > deadline)
				break;
			xcb_disconnect (connection);
			usleep (20000);
		}
		if (xcb_connection_has_error (connection))
			return;
		clipboard = atom ("CLIPBOARD");
	}
	~ClipboardProbe () { xcb_disconnect (connection); }

	bool ok () const { return !xcb_connection_has_error (connection) && clipboard != XCB_NONE; }

	xcb_window_t owner ()
	{
		auto* reply = xcb_get_selection_owner_reply (
		    connection, xcb_get_selection_owner (connection, clipboard), nullptr);
		xcb_window_t window = reply ? reply->owner : XCB_NONE;
		std::free (reply);
		return window;
	}

	// Waits up to ms until the owner is neither none nor notThis.
	bool waitForOwnerOtherThan (xcb_window_t notThis, int ms)
	{
		auto deadline = std::chrono::steady_clock::now () + std::chrono::milliseconds (ms);
		for (;;)
		{
			xcb_window_t current = owner ();
			if (current != XCB_NONE && current != notThis)
				return true;
			if (std::chrono::steady_clock::now () > deadline)
				return false;
			usleep (10000);
		}
	}

	// Takes the CLIPBOARD with a window that will never answer a request.
	xcb_window_t takeSilently ()
	{
		xcb_screen_iterator_t screens = xcb_setup_roots_iterator (xcb_get_setup (connection));
		for (int i = 0; i < screenNumber; ++i)
			xcb_screen_next (&screens);
		xcb_window_t window = xcb_generate_id (connection);
		xcb_create_window (connection, XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 1, 1,
		                   0, XCB_WINDOW_CLASS_INPUT_ONLY, screens.data->root_visual, 0, nullptr);
		xcb_set_selection_owner (connection, window, clipboard, XCB_CURRENT_TIME);
		xcb_flush (connection);
		return window;
	}

	// Gives up the CLIPBOARD, whoever owns it.
	void clear ()
	{
		xcb_set_selection_owner (connection, XCB_NONE, clipboard, XCB_CURRENT_TIME);
		xcb_flush (connection);
		owner (); // a round trip: the server has handled the request
	}

	xcb_atom_t atom (const char* name)
	{
		auto* reply = xcb_intern_atom_reply (
		    connection,
		    xcb_intern_atom (connection, 0, static_cast<uint16_t> (std::strlen (name)), name),
		    nullptr);
		xcb_atom_t result = reply ? reply->atom : XCB_NONE;
		std::free (reply);
		return result;
	}

	xcb_connection_t* connection{nullptr};
	int screenNumber{0};
	xcb_atom_t clipboard{XCB_NONE};
};

inline bool haveDisplay ()
{
	const char* display = std::getenv ("DISPLAY");
	return display && *display;
}

} // namespace Test
} // namespace Vastor
