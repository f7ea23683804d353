// X servers and would-be X servers that a test starts itself: an Xvfb on a display number of
// its own (stopped by its process id with the signal the test chooses), and a socket in the
// place of a display's that accepts every connection and closes it at once.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace Vastor
{
namespace Test
{

class XvfbServer
{
public:
	~XvfbServer ();

	// Starts Xvfb on displayNumber, or on a free one that Xvfb picks when it is negative, and
	// waits until it takes connections. extraArgs go to Xvfb as they are. False on failure.
	bool start (int displayNumber = -1, const std::vector<std::string>& extraArgs = {});
	// Sends the signal to the server's process and waits until it has ended.
	void stop (int signal);

	bool running () const { return pid > 0; }
	int number () const { return displayNumber; }
	// ":N"
	std::string name () const { return ":" + std::to_string (displayNumber); }

private:
	pid_t pid{-1};
	int displayNumber{-1};
};

// An Xvfb that refuses every client without its cookie: the cookie is in an authority file
// of the server's own, which no client is given.
class RefusingXvfb
{
public:
	RefusingXvfb ();
	~RefusingXvfb ();
	bool running () const { return server.running (); }
	std::string name () const { return server.name (); }

private:
	std::string authorityFile;
	XvfbServer server;
};

class ClosingDisplaySocket
{
public:
	// Listens at the socket path of a free display number.
	ClosingDisplaySocket ();
	~ClosingDisplaySocket ();

	bool listening () const { return fd >= 0; }
	std::string name () const { return ":" + std::to_string (displayNumber); }

private:
	int fd{-1};
	int displayNumber{-1};
	std::string path;
	pid_t acceptor{-1};
};

// A display number that no server, lock file or socket uses.
int unusedDisplayNumber (int from);

// Sets DISPLAY for the life of this object (null: unsets it).
class DisplayVariable
{
public:
	explicit DisplayVariable (const char* value);
	~DisplayVariable ();

private:
	bool hadValue{false};
	std::string previous;
};

} // namespace Test
} // namespace Vastor
