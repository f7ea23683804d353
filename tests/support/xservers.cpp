// X servers that a test starts itself (see the header).

#include "tests/support/xservers.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Vastor
{
namespace Test
{

namespace
{

// Each poll restarts this wait, so a server that writes its number in pieces may take longer in
// all.
constexpr int kStartTimeoutMs = 10000;

bool exists (const std::string& path)
{
	struct stat info;
	return stat (path.c_str (), &info) == 0;
}

// The socket local clients use for display n, e.g. /tmp/.X11-unix/X5 for display 5.
std::string socketPathOf (int displayNumber)
{
	return "/tmp/.X11-unix/X" + std::to_string (displayNumber);
}

// One entry of an X authority file: family, address, display number, name, data, the last
// four as 16-bit big-endian lengths and bytes.
void writeCounted (std::ofstream& out, const std::string& bytes)
{
	// High byte first: a 20-byte host name gives 0x00 then 0x14.
	out.put (static_cast<char> ((bytes.size () >> 8) & 0xff));
	out.put (static_cast<char> (bytes.size () & 0xff));
	out.write (bytes.data (), static_cast<std::streamsize> (bytes.size ()));
}

} // namespace

//------------------------------------------------------------------------
int unusedDisplayNumber (int from)
{
	// Scans at most 1000 numbers; a number counts as taken when either its socket or its lock file
	// exists, and -1 means all were taken.
	for (int n = from; n < from + 1000; ++n)
	{
		if (!exists (socketPathOf (n)) && !exists ("/tmp/.X" + std::to_string (n) + "-lock"))
			return n;
	}
	return -1;
}

//------------------------------------------------------------------------
XvfbServer::~XvfbServer ()
{
	stop (SIGTERM);
}

//------------------------------------------------------------------------
bool XvfbServer::start (int number, const std::vector<std::string>& extraArgs)
{
	// A server that is still running is not started a second time.
	if (running ())
		return false;
	// With -displayfd, Xvfb writes its display number and a newline into the write end once it
	// accepts connections.
	int ready[2];
	if (pipe (ready) != 0)
		return false;
	std::vector<std::string> args{"Xvfb"};
	// Without a number, Xvfb picks a free display itself and reports it through the pipe.
	if (number >= 0)
		args.push_back (":" + std::to_string (number));
	args.insert (args.end (), {"-displayfd", std::to_string (ready[1]), "-screen", "0",
	                           "1024x768x24", "-nolisten", "tcp", "-noreset"});
	args.insert (args.end (), extraArgs.begin (), extraArgs.end ());
	// Made before the fork: the child of a process with threads may only exec.
	std::vector<char*> argv;
	for (auto& a : args)
		argv.push_back (const_cast<char*> (a.c_str ()));
	argv.push_back (nullptr);

	pid = fork ();
	if (pid == 0)
	{
		// The child keeps only the write end. The parent closes its own copy below, so a read sees
		// end of file if Xvfb exits without writing.
		close (ready[0]);
		const int devNull = open ("/dev/null", O_RDWR);
		dup2 (devNull, STDIN_FILENO);
		dup2 (devNull, STDOUT_FILENO);
		dup2 (devNull, STDERR_FILENO);
		// _exit keeps the child from running the parent's exit handlers or flushing its stdio
		// buffers when exec fails.
		execvp (argv[0], argv.data ());
		_exit (127);
	}
	close (ready[1]);
	if (pid < 0)
	{
		close (ready[0]);
		return false;
	}
	// Xvfb writes its display number once it takes connections.
	std::string text;
	pollfd readable{ready[0], POLLIN, 0};
	// Reads until a newline arrives, a poll times out, or the pipe ends or fails.
	while (text.find ('\n') == std::string::npos && poll (&readable, 1, kStartTimeoutMs) > 0)
	{
		char buffer[16];
		const ssize_t n = read (ready[0], buffer, sizeof (buffer));
		if (n <= 0)
			break;
		text.append (buffer, static_cast<std::size_t> (n));
	}
	close (ready[0]);
	if (text.find ('\n') == std::string::npos)
	{
		// A server that never reported is killed and reaped, which leaves pid at -1.
		stop (SIGKILL);
		return false;
	}
	// For example, "7\n" gives 7.
	displayNumber = std::atoi (text.c_str ());
	return true;
}

//------------------------------------------------------------------------
void XvfbServer::stop (int signal)
{
	if (pid <= 0)
		return;
	kill (pid, signal);
	// Reaping keeps the process from staying a zombie; pid -1 makes later stop calls and the
	// destructor do nothing.
	waitpid (pid, nullptr, 0);
	pid = -1;
}

//------------------------------------------------------------------------
RefusingXvfb::RefusingXvfb ()
{
	const int number = unusedDisplayNumber (600);
	char name[] = "/tmp/vastor-refusing-auth-XXXXXX";
	const int fd = mkstemp (name);
	// Without a display number or temporary file, no server starts and running() stays false.
	if (number < 0 || fd < 0)
		return;
	close (fd);
	authorityFile = name;

	// 16 random bytes form the cookie. They are written only to this file, so no client has them.
	std::mt19937 random (std::random_device{}());
	std::string cookie;
	for (int i = 0; i < 16; ++i)
		cookie.push_back (static_cast<char> (random () & 0xff));
	// The zeroed buffer, with one byte held back, keeps the host name terminated even when
	// gethostname truncates it.
	char host[256] = {};
	gethostname (host, sizeof (host) - 1);
	{
		// The stream closes at the end of this block, so the file is complete before Xvfb reads
		// it.
		std::ofstream out (authorityFile, std::ios::binary);
		const uint16_t familyLocal = 256;
		out.put (static_cast<char> (familyLocal >> 8));
		out.put (static_cast<char> (familyLocal & 0xff));
		writeCounted (out, host);
		writeCounted (out, std::to_string (number));
		writeCounted (out, "MIT-MAGIC-COOKIE-1");
		writeCounted (out, cookie);
	}
	server.start (number, {"-auth", authorityFile});
}

//------------------------------------------------------------------------
RefusingXvfb::~RefusingXvfb ()
{
	// The server is stopped before its authority file is removed.
	server.stop (SIGTERM);
	if (!authorityFile.empty ())
		unlink (authorityFile.c_str ());
}

//------------------------------------------------------------------------
ClosingDisplaySocket::ClosingDisplaySocket ()
{
	displayNumber = unusedDisplayNumber (700);
	if (displayNumber < 0)
		return;
	// The directory may already exist; the result is not checked, and a later bind failure leaves
	// listening() false.
	mkdir ("/tmp/.X11-unix", 01777);
	path = socketPathOf (displayNumber);
	sockaddr_un address{};
	address.sun_family = AF_UNIX;
	// snprintf cuts a path longer than sun_path instead of overflowing it.
	std::snprintf (address.sun_path, sizeof (address.sun_path), "%s", path.c_str ());
	fd = socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return;
	if (bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0 ||
	    listen (fd, 16) != 0)
	{
		close (fd);
		fd = -1;
		return;
	}
	// A process of its own, so that the test's process stays free of threads (death tests).
	acceptor = fork ();
	// The child accepts and closes forever, so each client sees its connection closed right after
	// connecting; only the destructor's SIGKILL ends it.
	if (acceptor == 0)
	{
		for (;;)
		{
			const int client = accept (fd, nullptr, nullptr);
			if (client >= 0)
				close (client);
		}
	}
}

//------------------------------------------------------------------------
ClosingDisplaySocket::~ClosingDisplaySocket ()
{
	if (acceptor > 0)
	{
		kill (acceptor, SIGKILL);
		waitpid (acceptor, nullptr, 0);
	}
	if (fd >= 0)
	{
		// Closes the parent's listening socket and removes the socket file, which frees the
		// display number for unusedDisplayNumber.
		close (fd);
		unlink (path.c_str ());
	}
}

//------------------------------------------------------------------------
DisplayVariable::DisplayVariable (const char* value)
{
	// setenv below may invalidate getenv's pointer, so the old value is copied first.
	if (const char* current = std::getenv ("DISPLAY"))
	{
		hadValue = true;
		previous = current;
	}
	if (value)
		setenv ("DISPLAY", value, 1);
	else
		unsetenv ("DISPLAY");
}

//------------------------------------------------------------------------
DisplayVariable::~DisplayVariable ()
{
	// Restores the variable as it was: a value that was set comes back, even an empty one, and an
	// unset variable is unset again.
	if (hadValue)
		setenv ("DISPLAY", previous.c_str (), 1);
	else
		unsetenv ("DISPLAY");
}

} // namespace Test
} // namespace Vastor
