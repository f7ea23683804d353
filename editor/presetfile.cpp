// Reading and writing preset files: regular files only, saves through a temporary file.

#include "editor/presetfile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Steinberg
{
namespace Vst
{

namespace
{

PresetFileResult resultOfError (int error)
{
	switch (error)
	{
		case EACCES:
		case EPERM:
		case EROFS:
		case ETXTBSY:
			return PresetFileResult::kDenied;
		case ENOSPC:
		case EDQUOT:
		case EFBIG:
			return PresetFileResult::kNoRoom;
		case ENOENT:
		case ENOTDIR:
		case ENAMETOOLONG:
		case ELOOP:
			return PresetFileResult::kNoPath;
		case EISDIR:
			return PresetFileResult::kNotAFile;
		default:
			return PresetFileResult::kFailed;
	}
}

// Closes a descriptor once, keeping the result of the first close.
class Descriptor
{
public:
	explicit Descriptor (int descriptor)
	: fd (descriptor)
	{
	}
	~Descriptor () { close (); }
	int get () const { return fd; }
	bool close ()
	{
		if (fd < 0)
			return true;
		const bool closed = ::close (fd) == 0;
		fd = -1;
		return closed;
	}

private:
	int fd;
};

// 0, or the error that stopped the write; a write that takes nothing and reports no error
// counts as a full disk.
int writeAll (int fd, const std::string& bytes)
{
	std::size_t written = 0;
	while (written < bytes.size ())
	{
		const ssize_t n = ::write (fd, bytes.data () + written, bytes.size () - written);
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0)
			return errno;
		if (n == 0)
			return ENOSPC;
		written += static_cast<std::size_t> (n);
	}
	return 0;
}

std::string folderOf (const std::string& path)
{
	const std::size_t slash = path.rfind ('/');
	if (slash == std::string::npos)
		return ".";
	return slash == 0 ? "/" : path.substr (0, slash);
}

// Creates a new file of a free name beginning with ".vxr-" in folder; -1 with errno set
// when none can be made.
int createTemporary (const std::string& folder, mode_t mode, std::string& temporary)
{
	static unsigned sequence = 0;
	timespec now{};
	clock_gettime (CLOCK_REALTIME, &now);
	unsigned seed = static_cast<unsigned> (now.tv_nsec) ^ (static_cast<unsigned> (getpid ()) << 16);
	for (int attempt = 0; attempt < 100; ++attempt)
	{
		char suffix[32];
		std::snprintf (suffix, sizeof (suffix), "/.vxr-%08x", seed + 0x9E3779B9u * ++sequence);
		temporary = folder + suffix;
		const int fd =
		    ::open (temporary.c_str (), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
		if (fd >= 0 || errno != EEXIST)
			return fd;
	}
	errno = EEXIST;
	return -1;
}

// Puts temporary in place of target; without mayReplace only when no file has that name.
// 0, or the error.
int moveIntoPlace (const char* temporary, const char* target, bool mayReplace)
{
	if (mayReplace)
		return std::rename (temporary, target) == 0 ? 0 : errno;
	if (renameat2 (AT_FDCWD, temporary, AT_FDCWD, target, RENAME_NOREPLACE) == 0)
		return 0;
	if (errno != EINVAL && errno != ENOSYS)
		return errno;
	// A file system without that kind of rename: a new link fails as well when the name is
	// taken.
	if (link (temporary, target) != 0)
		return errno;
	unlink (temporary);
	return 0;
}

} // namespace

//------------------------------------------------------------------------
PresetFileResult readPresetFile (const char* name, char* buffer, std::size_t bufferSize,
                                 std::size_t& length)
{
	length = 0;
	if (!name || !buffer || bufferSize == 0)
		return PresetFileResult::kFailed;

	// What is not a regular file is not even opened; opening does not wait for a FIFO's
	// writer, and the open file is checked again.
	struct stat info;
	if (stat (name, &info) == 0 && !S_ISREG (info.st_mode))
		return PresetFileResult::kNotAFile;
	Descriptor file (::open (name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
	if (file.get () < 0)
		return resultOfError (errno);
	if (fstat (file.get (), &info) != 0)
		return PresetFileResult::kFailed;
	if (!S_ISREG (info.st_mode))
		return PresetFileResult::kNotAFile;

	// One byte more than fits shows a file that is too large.
	std::string bytes (bufferSize, '\0');
	std::size_t got = 0;
	while (got < bufferSize)
	{
		const ssize_t n = ::read (file.get (), &bytes[got], bufferSize - got);
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0)
			return PresetFileResult::kFailed;
		if (n == 0)
			break;
		got += static_cast<std::size_t> (n);
	}
	if (got >= bufferSize)
		return PresetFileResult::kTooLarge;
	bytes.copy (buffer, got);
	buffer[got] = 0;
	length = got;
	return PresetFileResult::kDone;
}

//------------------------------------------------------------------------
PresetFileResult writePresetFile (const char* name, const std::string& bytes, bool mayReplace)
{
	if (!name || !*name)
		return PresetFileResult::kNoPath;

	// The file to replace: a link is followed to the file it names.
	std::string target = name;
	struct stat existing;
	bool replacing = false;
	struct stat linkInfo;
	if (lstat (name, &linkInfo) == 0)
	{
		if (!mayReplace)
			return PresetFileResult::kNameTaken;
		if (stat (name, &existing) != 0)
			return resultOfError (errno);
		if (!S_ISREG (existing.st_mode))
			return PresetFileResult::kNotAFile;
		// A file without write permission is kept, whoever saves.
		if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access (name, W_OK) != 0)
			return PresetFileResult::kDenied;
		if (S_ISLNK (linkInfo.st_mode))
		{
			char resolved[PATH_MAX];
			if (!realpath (name, resolved))
				return resultOfError (errno);
			target = resolved;
		}
		replacing = true;
	}
	else if (errno != ENOENT)
		return resultOfError (errno);

	std::string temporary;
	Descriptor file (createTemporary (folderOf (target), 0666, temporary));
	if (file.get () < 0)
		return resultOfError (errno);

	int error = writeAll (file.get (), bytes);
	if (error == 0 && replacing && fchmod (file.get (), existing.st_mode & 07777) != 0)
		error = errno;
	if (error == 0 && fsync (file.get ()) != 0)
		error = errno;
	if (!file.close () && error == 0)
		error = errno;
	if (error == 0)
		error = moveIntoPlace (temporary.c_str (), target.c_str (), mayReplace);
	if (error == 0)
		return PresetFileResult::kDone;
	unlink (temporary.c_str ());
	return error == EEXIST ? PresetFileResult::kNameTaken : resultOfError (error);
}

} // namespace Vst
} // namespace Steinberg
