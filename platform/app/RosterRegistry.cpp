/*
 * Keeps one small text file for each running application in a shared folder, so that processes can
 * find one another. Register writes a record; the lookups read records back, compare them with the
 * start time the kernel reports for that process id, and delete those that no longer match. A
 * signal handler removes the process's own files when SIGTERM or SIGINT ends it. Guard is a lock
 * between processes that callers take themselves: neither Register nor the lookups take it.
 */
#include "RosterRegistry.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <atomic>
#include <csignal>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BootNamespace.h"
#include "HostFolders.h"

namespace layer {

namespace {

// Bounds both writing and reading, so a record that Register accepted fits whole into the buffer
// of _Read.
const size_t kMaxRecordSize = 4096;

std::string RecordPath(team_id team)
{
	return RosterRegistry::Folder() + "/" + std::to_string(team) + ".app";
}

// Values are written one a line, so a line break in one is refused.
bool Clean(const std::string& value)
{
	return value.find('\n') == std::string::npos && value.find('\0') == std::string::npos;
}

// What the signal handler removes, written before it is armed.
char sRecordToRemove[4096];
char sSocketToRemove[4096];
// The handler clears this by exchange, so the files are removed once even if both signals arrive.
std::atomic<bool> sArmed{false};

// Runs in signal context, where allocating memory is not allowed; hence the fixed path arrays and
// plain system calls.
void RemoveAndEnd(int signal)
{
	if (sArmed.exchange(false)) {
		unlink(sRecordToRemove);
		unlink(sSocketToRemove);
	}
	// Ends the way the signal would have ended it.
	struct sigaction standard = {};
	standard.sa_handler = SIG_DFL;
	sigemptyset(&standard.sa_mask);
	sigaction(signal, &standard, nullptr);
	// The signal is blocked while its handler runs, so the default action strikes when the handler
	// returns.
	raise(signal);
}

bool CopyPath(const std::string& path, char* out, size_t size)
{
	// The end mark needs a byte too: with a size of 4096, a path of 4095 characters fits and one
	// of 4096 does not.
	if (path.size() >= size)
		return false;
	memcpy(out, path.c_str(), path.size() + 1);
	return true;
}

}  // namespace

std::string RosterRegistry::Folder()
{
	// Made once for each boot root (tests change it).
	static std::mutex sLock;
	static std::string sMade;
	std::string folder = HostPath("/boot/var/run/roster");
	std::lock_guard<std::mutex> guard(sLock);
	// The access check makes the folder again if it was deleted after an earlier call.
	if (folder != sMade || access(folder.c_str(), F_OK) != 0) {
		if (layer::MakeFolders(folder, 0700) == B_OK)
			sMade = folder;
	}
	return folder;
}

std::string RosterRegistry::SocketPath(team_id team)
{
	return Folder() + "/" + std::to_string(team) + ".sock";
}

status_t RosterRegistry::Register(const AppRecord& record)
{
	if (!Clean(record.signature) || !Clean(record.executable))
		return B_BAD_VALUE;
	std::string text = "team=" + std::to_string(record.team) + "\n"
		+ "start=" + std::to_string(record.startTime) + "\n"
		+ "flags=" + std::to_string(record.flags) + "\n"
		+ "signature=" + record.signature + "\n"
		+ "executable=" + record.executable + "\n";
	if (text.size() > kMaxRecordSize)
		return B_NAME_TOO_LONG;
	std::string path = RecordPath(record.team);
	// Lies in the same folder, so rename can replace the record in one step; its ending keeps
	// Running from listing it.
	std::string temporary = path + ".new";
	int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	if (fd < 0)
		return b_status_from_errno(errno);
	ssize_t written = write(fd, text.data(), text.size());
	close(fd);
	if (written != ssize_t(text.size())) {
		unlink(temporary.c_str());
		return B_IO_ERROR;
	}
	// Readers never see half a record.
	if (rename(temporary.c_str(), path.c_str()) != 0) {
		unlink(temporary.c_str());
		return b_status_from_errno(errno);
	}
	return B_OK;
}

void RosterRegistry::UnregisterOnSignals(team_id team)
{
	// Disarmed first, so a signal arriving during the copying does not use half-written paths.
	sArmed = false;
	if (!CopyPath(RecordPath(team), sRecordToRemove, sizeof(sRecordToRemove))
		|| !CopyPath(SocketPath(team), sSocketToRemove, sizeof(sSocketToRemove)))
		return;
	sArmed = true;
	for (int signal : {SIGTERM, SIGINT}) {
		struct sigaction old = {};
		// Replaces only the default action; an ignored signal or the program's own handler stays.
		// SA_SIGINFO is tested first because such a handler is kept in a different member.
		if (sigaction(signal, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) != 0
			|| old.sa_handler != SIG_DFL)
			continue;
		struct sigaction cleanup = {};
		cleanup.sa_handler = RemoveAndEnd;
		sigemptyset(&cleanup.sa_mask);
		sigaction(signal, &cleanup, nullptr);
	}
}

void RosterRegistry::Unregister(team_id team)
{
	// Lookups also call this for dead teams, which must not disarm the cleanup of the living
	// caller.
	if (team == current_team())
		sArmed = false;
	unlink(RecordPath(team).c_str());
	unlink(SocketPath(team).c_str());
}

bool RosterRegistry::_Read(const std::string& path, AppRecord* record)
{
	// O_NOFOLLOW refuses a symbolic link in place of a record.
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
	if (fd < 0)
		return false;
	char buffer[kMaxRecordSize + 1];
	ssize_t size = read(fd, buffer, kMaxRecordSize);
	close(fd);
	if (size <= 0)
		return false;
	std::string text(buffer, size_t(size));
	AppRecord result;
	bool haveTeam = false;
	size_t start = 0;
	while (start < text.size()) {
		size_t end = text.find('\n', start);
		if (end == std::string::npos)
			end = text.size();
		std::string line = text.substr(start, end - start);
		start = end + 1;
		// Splits at the first sign only, so "executable=/boot/a=b" keeps "/boot/a=b" as its value.
		// Lines without one and unknown keys are passed over.
		size_t equals = line.find('=');
		if (equals == std::string::npos)
			continue;
		std::string key = line.substr(0, equals);
		std::string value = line.substr(equals + 1);
		if (key == "team") {
			result.team = team_id(strtol(value.c_str(), nullptr, 10));
			// Text that is no number converts to 0 and so makes the record invalid.
			haveTeam = result.team > 0;
		} else if (key == "start")
			result.startTime = strtoull(value.c_str(), nullptr, 10);
		else if (key == "flags")
			result.flags = uint32(strtoul(value.c_str(), nullptr, 10));
		else if (key == "signature")
			result.signature = value;
		else if (key == "executable")
			result.executable = value;
	}
	if (!haveTeam)
		return false;
	*record = result;
	return true;
}

uint64 RosterRegistry::ProcessStartTime(team_id team)
{
	if (team <= 0)
		return 0;
	std::string path = "/proc/" + std::to_string(team) + "/stat";
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return 0;
	char buffer[1024];
	ssize_t size = read(fd, buffer, sizeof(buffer) - 1);
	close(fd);
	if (size <= 0)
		return 0;
	buffer[size] = '\0';
	// The command name may hold blanks and parentheses: fields follow the last ')'.
	char* end = strrchr(buffer, ')');
	if (end == nullptr || end[1] == '\0')
		return 0;
	// In "12 (my app) S 1" this skips the parenthesis and the blank and lands on "S".
	char* cursor = end + 2;
	// Field 3 is the state; a zombie has ended.
	if (*cursor == 'Z' || *cursor == 'X')
		return 0;
	// Field 22 is the start time; cursor stands at field 3.
	for (int field = 3; field < 22; field++) {
		// Nineteen passes lead from field 3 to field 22; a line that ends sooner gives 0.
		cursor = strchr(cursor, ' ');
		if (cursor == nullptr)
			return 0;
		cursor++;
	}
	return strtoull(cursor, nullptr, 10);
}

bool RosterRegistry::IsAlive(const AppRecord& record)
{
	uint64 start = ProcessStartTime(record.team);
	// 0 stands for no process, so a record with start time 0 never counts as alive.
	return start != 0 && start == record.startTime;
}

std::vector<AppRecord> RosterRegistry::Running()
{
	std::vector<AppRecord> records;
	std::string folder = Folder();
	DIR* directory = opendir(folder.c_str());
	if (directory == nullptr)
		return records;
	// Names are collected first, so that removing dead records does not change the folder while it
	// is being read.
	std::vector<std::string> names;
	while (dirent* entry = readdir(directory)) {
		std::string name = entry->d_name;
		if (name.size() > 4 && name.compare(name.size() - 4, 4, ".app") == 0)
			names.push_back(name);
	}
	closedir(directory);
	for (const std::string& name : names) {
		AppRecord record;
		std::string path = folder + "/" + name;
		if (!_Read(path, &record))
			continue;
		// A file 7.app that claims team 9 is ignored; otherwise a dead claim would delete the
		// files of team 9.
		if (name != std::to_string(record.team) + ".app")
			continue;
		if (!IsAlive(record)) {
			Unregister(record.team);
			continue;
		}
		records.push_back(record);
	}
	// FindSignature relies on this order to return the oldest match; the team id settles equal
	// start times.
	std::sort(records.begin(), records.end(), [](const AppRecord& a, const AppRecord& b) {
		return a.startTime != b.startTime ? a.startTime < b.startTime : a.team < b.team;
	});
	return records;
}

bool RosterRegistry::FindTeam(team_id team, AppRecord* record)
{
	AppRecord found;
	if (team <= 0 || !_Read(RecordPath(team), &found) || found.team != team)
		return false;
	if (!IsAlive(found)) {
		Unregister(team);
		return false;
	}
	if (record != nullptr)
		*record = found;
	return true;
}

bool RosterRegistry::FindSignature(const char* signature, AppRecord* record)
{
	if (signature == nullptr)
		return false;
	for (const AppRecord& found : Running()) {
		if (strcasecmp(found.signature.c_str(), signature) == 0) {
			if (record != nullptr)
				*record = found;
			return true;
		}
	}
	return false;
}

RosterRegistry::Guard::Guard()
{
	std::string path = Folder() + "/.lock";
	// O_CLOEXEC matters for the lock: a started program that inherited the descriptor would keep
	// it held after the close.
	fFD = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
	if (fFD >= 0) {
		while (flock(fFD, LOCK_EX) != 0 && errno == EINTR) {
		}
	}
}

RosterRegistry::Guard::~Guard()
{
	// Closing the last descriptor releases the flock.
	if (fFD >= 0)
		close(fFD);
}

}  // namespace layer
