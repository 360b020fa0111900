/*
 * Hands messages to a newly launched process through a file, and describes the process's own
 * arguments, executable and working directory. Write packs the messages into one container message
 * and stores it in the roster folder; TakeFromEnvironment finds the path in an environment
 * variable, checks and reads the file, removes it and unpacks the messages. ProcessArguments and
 * ArgvMessage together turn the command line into a B_ARGV_RECEIVED message.
 */
#include "LaunchData.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AppDefs.h"
#include "BootNamespace.h"
#include "RosterRegistry.h"

namespace layer {

namespace {

const uint32 kLaunchContainer = B_FOURCC('L', 'M', 'S', 'G');

bool ReadBounded(int fd, size_t limit, std::string* out)
{
	char chunk[65536];
	while (true) {
		ssize_t got = read(fd, chunk, sizeof(chunk));
		// A signal can interrupt read before any data arrives, so that is a retry, not a failure.
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0)
			return false;
		if (got == 0)
			return true;
		// Tested before appending, so `out` never grows past the limit. Exactly `limit` bytes
		// still succeed; one more fails.
		if (out->size() + size_t(got) > limit)
			return false;
		out->append(chunk, size_t(got));
	}
}

}  // namespace

status_t LaunchData::Write(const std::vector<BMessage>& messages, std::string* hostPath)
{
	BMessage container(kLaunchContainer);
	for (const BMessage& message : messages)
		container.AddMessage("message", &message);
	ssize_t size = container.FlattenedSize();
	if (size < 0)
		return status_t(size);
	if (size_t(size) > kMaxSize)
		return B_BAD_VALUE;
	std::string bytes(size_t(size), '\0');
	status_t status = container.Flatten(bytes.data(), size);
	if (status != B_OK)
		return status;

	static std::atomic<uint32> sCounter{0};
	// The process id separates processes and the counter separates calls within one: process 812
	// first writes launch-812-0.msg, then launch-812-1.msg.
	std::string path = RosterRegistry::Folder() + "/launch-" + std::to_string(getpid()) + "-"
		+ std::to_string(sCounter++) + ".msg";
	// O_EXCL makes the open fail if the name already exists, so no existing file is overwritten.
	// Mode 0600 lets only the owner read the messages.
	int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
	if (fd < 0)
		return b_status_from_errno(errno);
	ssize_t written = write(fd, bytes.data(), bytes.size());
	close(fd);
	// A short write would leave a container that cannot be unpacked, so the partial file is
	// removed. `hostPath` is set only on success.
	if (written != ssize_t(bytes.size())) {
		unlink(path.c_str());
		return B_IO_ERROR;
	}
	*hostPath = path;
	return B_OK;
}

std::vector<BMessage> LaunchData::TakeFromEnvironment()
{
	std::vector<BMessage> messages;
	const char* path = getenv(kVariable);
	if (path == nullptr || *path == '\0')
		return messages;
	// Only a file of our own roster folder, written by our own user, is taken.
	std::string folder = RosterRegistry::Folder() + "/";
	std::string file = path;
	// The path must start with the folder and hold no further slash: for a folder "/r/",
	// "/r/a.msg" passes and "/r/x/a.msg" does not.
	if (file.compare(0, folder.size(), folder) != 0
		|| file.find('/', folder.size()) != std::string::npos
		|| file.find("..") != std::string::npos)
		return messages;
	int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
	if (fd < 0)
		return messages;
	struct stat info;
	std::string bytes;
	// fstat looks at the opened file itself, so the checks apply to the same file that is read.
	// ReadBounded limits the size again because the file may grow after fstat.
	bool good = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid()
		&& size_t(info.st_size) <= kMaxSize && ReadBounded(fd, kMaxSize, &bytes);
	close(fd);
	// Removed whether or not the checks passed, so the same messages are not taken twice.
	unlink(file.c_str());
	if (!good)
		return messages;
	BMessage container;
	if (container.Unflatten(bytes.data(), ssize_t(bytes.size())) != B_OK
		|| container.what != kLaunchContainer)
		return messages;
	BMessage message;
	for (int32 index = 0; container.FindMessage("message", index, &message) == B_OK; index++)
		messages.push_back(message);
	return messages;
}

std::vector<std::string> LaunchData::ProcessArguments()
{
	std::vector<std::string> arguments;
	int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return arguments;
	std::string bytes;
	// The result is ignored on purpose of keeping what was read: after an error or at the limit,
	// the bytes so far are still split.
	ReadBounded(fd, kMaxSize, &bytes);
	close(fd);
	size_t start = 0;
	while (start < bytes.size() && arguments.size() < kMaxArguments) {
		// Each argument ends in a null byte: "app\0-v\0" gives "app" from 0 to 3 and "-v" from 4
		// to 6. Two nulls in a row give an empty argument, which is kept.
		size_t end = bytes.find('\0', start);
		if (end == std::string::npos)
			end = bytes.size();
		arguments.push_back(bytes.substr(start, end - start));
		start = end + 1;
	}
	return arguments;
}

std::string LaunchData::ExecutablePath()
{
	char buffer[PATH_MAX];
	ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
	if (length <= 0)
		return "";
	// readlink does not add a terminating null, so the length must be given.
	std::string host(buffer, size_t(length));
	std::string platform;
	if (PlatformPath(host, &platform))
		return platform;
	return host;
}

BMessage LaunchData::ArgvMessage(const std::vector<std::string>& arguments)
{
	BMessage message(B_ARGV_RECEIVED);
	message.AddInt32("argc", int32(arguments.size()));
	for (const std::string& argument : arguments)
		message.AddString("argv", argument.c_str());
	char cwd[PATH_MAX];
	if (getcwd(cwd, sizeof(cwd)) != nullptr) {
		std::string platform;
		// Outside the platform namespace the host path is used as it is. If getcwd fails, the
		// message has no "cwd".
		message.AddString("cwd", PlatformPath(cwd, &platform) ? platform.c_str() : cwd);
	}
	return message;
}

}  // namespace layer
