/*
 * Keeps a list of named beep events with their sound files in the settings folder, and plays an
 * event's sound or rings the bell. Changes go through UpdateEvents, which locks, reads, lets a
 * callback edit the list and replaces the file whole. system_beep reads the file afresh on each
 * call without the lock, starts an external player and falls back to the function held in sBell.
 */
#include "Beep.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "BootNamespace.h"
#include "Diagnostics.h"
#include "HostFolders.h"
#include "HostPrograms.h"
#include "UniqueFd.h"

extern char** environ;

namespace {

const char kSettingsFolder[] = "/boot/home/config/settings";
const char kEventsFile[] = "beep_events";
const char kLockFile[] = ".beep_events.lock";
const char kHeader[] = "orvane-beeps 1";
const size_t kMaxFileSize = 1024 * 1024;
const size_t kMaxNameLength = 255;

// Atomic because the bell may be set on one thread while another beeps. Null means no bell.
std::atomic<layer::BellFunction> sBell{nullptr};

// An empty sound is a valid entry: the event is known, and system_beep rings the bell for it.
struct BeepEvent {
	std::string name;
	std::string sound;
};

std::string Folder()
{
	return layer::HostPath(kSettingsFolder);
}

// Names and paths are one line each; a tab or line break in them could forge another entry.
bool IsPlainText(const char* text, size_t maxLength)
{
	// Looks one byte past the limit and no further: with a limit of 255, a result of 256 already
	// proves the text too long.
	size_t length = strnlen(text, maxLength + 1);
	if (length > maxLength)
		return false;
	for (size_t i = 0; i < length; i++) {
		if (text[i] == '\t' || text[i] == '\n' || text[i] == '\r')
			return false;
	}
	return true;
}

// Reads the file leniently: a missing, unreadable or oversized file gives an empty list, and lines
// that don't parse are skipped. When a name occurs twice, the first entry wins.
std::vector<BeepEvent> ReadEvents()
{
	std::vector<BeepEvent> events;
	std::string path = Folder() + "/" + kEventsFile;
	layer::UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
	if (fd.Get() < 0)
		return events;
	std::string text;
	char buffer[4096];
	ssize_t got;
	while ((got = read(fd.Get(), buffer, sizeof(buffer))) != 0) {
		if (got < 0) {
			if (errno == EINTR)
				continue;
			return events;
		}
		if (text.size() + size_t(got) > kMaxFileSize)
			return events;
		text.append(buffer, size_t(got));
	}
	size_t start = 0;
	bool first = true;
	while (start < text.size()) {
		size_t end = text.find('\n', start);
		if (end == std::string::npos)
			end = text.size();
		std::string line = text.substr(start, end - start);
		start = end + 1;
		if (first) {
			first = false;
			// The header is optional. A first line that is something else falls through and is
			// parsed like the rest.
			if (line == kHeader)
				continue;
		}
		if (line.compare(0, 6, "event\t") != 0)
			continue;
		// The name starts at 6, after "event" and its tab. In "event\tBeep\t/a.wav" the next tab
		// is at 10, so the name is the 4 characters from 6 and the sound starts at 11. Without a
		// second tab the sound stays empty.
		size_t tab = line.find('\t', 6);
		BeepEvent event;
		event.name = line.substr(6, tab == std::string::npos ? std::string::npos : tab - 6);
		if (tab != std::string::npos)
			event.sound = line.substr(tab + 1);
		if (event.name.empty() || event.sound.find('\t') != std::string::npos)
			continue;
		bool known = false;
		for (const BeepEvent& other : events)
			known = known || other.name == event.name;
		if (!known)
			events.push_back(event);
	}
	return events;
}

// Writes a temporary file and renames it over the old one. Both are in the same folder, as rename
// can't cross file systems, and a reader without the lock sees either the old list or the new one,
// not half of it.
status_t WriteEvents(const std::vector<BeepEvent>& events)
{
	std::string text = std::string(kHeader) + "\n";
	for (const BeepEvent& event : events)
		text += "event\t" + event.name + "\t" + event.sound + "\n";
	std::string folder = Folder();
	std::string pattern = folder + "/.beep_events-XXXXXX";
	std::vector<char> temporary(pattern.begin(), pattern.end());
	temporary.push_back('\0');
	layer::UniqueFd fd(mkostemp(temporary.data(), O_CLOEXEC));
	if (fd.Get() < 0)
		return b_status_from_errno(errno);
	size_t done = 0;
	status_t status = B_OK;
	// A write may take just part of the text, so the loop goes on from `done`. An interrupted
	// write leaves the status at B_OK and is tried again.
	while (done < text.size() && status == B_OK) {
		ssize_t written = write(fd.Get(), text.data() + done, text.size() - done);
		if (written < 0 && errno != EINTR)
			status = b_status_from_errno(errno);
		else if (written > 0)
			done += size_t(written);
	}
	// mkostemp creates the file readable by its owner alone, hence the chmod. The sync comes
	// before the rename, so that the new name does not point to contents that are not yet on disk.
	if (status == B_OK && (fchmod(fd.Get(), 0644) != 0 || fsync(fd.Get()) != 0))
		status = b_status_from_errno(errno);
	// Closed by hand because close can still report a write error; Release gives up the descriptor
	// so that it is not closed twice.
	if (status == B_OK && close(fd.Release()) != 0)
		status = b_status_from_errno(errno);
	std::string target = folder + "/" + kEventsFile;
	if (status == B_OK && rename(temporary.data(), target.c_str()) != 0)
		status = b_status_from_errno(errno);
	if (status != B_OK)
		unlink(temporary.data());
	return status;
}

// Runs `change` over the events under the settings lock and writes them back when it asks.
template <typename Change>
status_t UpdateEvents(Change change)
{
	std::string folder = Folder();
	status_t status = layer::MakeFolders(folder, 0755);
	if (status != B_OK)
		return status;
	// The lock has a file of its own because WriteEvents replaces the events file: a lock on the
	// replaced file would not stop a process that opens the new one.
	std::string lockPath = folder + "/" + kLockFile;
	layer::UniqueFd lock(open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
	if (lock.Get() < 0)
		return b_status_from_errno(errno);
	while (flock(lock.Get(), LOCK_EX) != 0) {
		if (errno != EINTR)
			return b_status_from_errno(errno);
	}
	// Read after the lock is taken, so that a change made by another process while this one waited
	// is not overwritten.
	std::vector<BeepEvent> events = ReadEvents();
	if (!change(events))
		return B_OK;
	return WriteEvents(events);
}

// Appends a line to the log named by ORVANE_BEEP_LOG, if that is set. Failures are ignored, since
// they must not affect the beep.
void Record(const char* name, const std::string& what)
{
	const char* log = getenv("ORVANE_BEEP_LOG");
	if (log == nullptr || *log == '\0')
		return;
	layer::UniqueFd fd(open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
	if (fd.Get() < 0)
		return;
	std::string line = std::string(name) + "\t" + what + "\n";
	ssize_t written = write(fd.Get(), line.data(), line.size());
	(void)written;
}

bool IsRegularFile(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Lists the data folders in order of preference, the user's own before the system's. Relative
// entries are dropped, and an unset or empty XDG_DATA_DIRS gives the two usual system folders.
std::vector<std::string> DataFolders()
{
	std::vector<std::string> folders;
	const char* home = getenv("XDG_DATA_HOME");
	const char* user = getenv("HOME");
	if (home != nullptr && home[0] == '/')
		folders.push_back(home);
	else if (user != nullptr && user[0] == '/')
		folders.push_back(std::string(user) + "/.local/share");
	const char* dirs = getenv("XDG_DATA_DIRS");
	std::string list = dirs != nullptr && dirs[0] != '\0' ? dirs : "/usr/local/share:/usr/share";
	// "/a:/b" has 5 characters: the first colon is at 2, the second piece runs from 3 to 5, and
	// start becomes 6, which ends the loop.
	for (size_t start = 0; start <= list.size();) {
		size_t end = list.find(':', start);
		if (end == std::string::npos)
			end = list.size();
		std::string folder = list.substr(start, end - start);
		if (!folder.empty() && folder[0] == '/')
			folders.push_back(folder);
		start = end + 1;
	}
	return folders;
}

// The freedesktop sound theme's alarm sound, when the theme is installed; "" otherwise.
std::string ThemeAlarmSound()
{
	static const char* const kKinds[] = {".oga", ".ogg", ".wav"};
	for (const std::string& folder : DataFolders()) {
		std::string base = folder + "/sounds/freedesktop/stereo/alarm-clock-elapsed";
		for (const char* kind : kKinds) {
			std::string path = base + kind;
			// A path that could not be stored as one field of the events file is passed over.
			if (IsPlainText(path.c_str(), 4096) && IsRegularFile(path))
				return path;
		}
	}
	return "";
}

bool EndsWith(const std::string& text, const char* end)
{
	size_t length = strlen(end);
	// The length test comes first, as the subtraction would wrap around for a text shorter than
	// `end`.
	return text.size() >= length && strcasecmp(text.c_str() + text.size() - length, end) == 0;
}

struct Player {
	std::string path;
	std::vector<std::string> options;
};

// A player for the file's kind: aplay knows only plain sample files, so Ogg sounds go to
// the sound servers' players or ogg123.
Player FindPlayer(const std::string& soundFile)
{
	bool ogg = EndsWith(soundFile, ".oga") || EndsWith(soundFile, ".ogg")
		|| EndsWith(soundFile, ".opus");
	struct Candidate {
		const char* name;
		std::vector<std::string> options;
	};
	static const std::vector<Candidate> kOgg = {{"paplay", {}}, {"pw-play", {}},
		{"ogg123", {"-q"}}};
	static const std::vector<Candidate> kPlain = {{"paplay", {}}, {"pw-play", {}},
		{"aplay", {"-q"}}};
	// The first program found wins, so the order of the lists is the order of preference. With
	// none installed the returned path is empty, which Play takes as failure.
	for (const Candidate& candidate : ogg ? kOgg : kPlain) {
		std::string found = layer::FindHostProgram(candidate.name);
		if (!found.empty())
			return Player{found, candidate.options};
	}
	return Player{};
}

// Starts the player without waiting; a thread of its own reaps it.
bool Play(const std::string& soundFile)
{
	Player player = FindPlayer(soundFile);
	if (player.path.empty())
		return false;
	posix_spawn_file_actions_t actions;
	if (posix_spawn_file_actions_init(&actions) != 0)
		return false;
	// The player gets /dev/null for its three standard streams, so it can't read the program's
	// input or write into its output.
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
	// posix_spawn wants writable char pointers, so argv points into local strings. They must stay
	// alive and unchanged until the call returns.
	std::string program = player.path;
	std::vector<char*> argv = {program.data()};
	for (std::string& option : player.options)
		argv.push_back(option.data());
	std::string file = soundFile;
	argv.push_back(file.data());
	argv.push_back(nullptr);
	pid_t pid = -1;
	int error = posix_spawn(&pid, player.path.c_str(), &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	if (error != 0)
		return false;
	// Without a waitpid the finished player would stay behind as a zombie. The pid is captured by
	// value because the thread outlives this call.
	std::thread([pid] {
		int status;
		while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
		}
	}).detach();
	return true;
}

void RingBell()
{
	// Loaded once, so the pointer that was tested is the one called, even if another thread clears
	// it in between.
	if (layer::BellFunction bell = sBell.load())
		bell();
}

}  // namespace

status_t add_system_beep_event(const char* eventName, uint32)
{
	if (eventName == nullptr || *eventName == '\0' || !IsPlainText(eventName, kMaxNameLength))
		return B_BAD_VALUE;
	std::string name = eventName;
	return UpdateEvents([&](std::vector<BeepEvent>& events) {
		for (const BeepEvent& event : events) {
			// An event that already exists keeps its sound, so a program can register its events
			// at each start without undoing the user's choice. Returning false skips the write.
			if (event.name == name)
				return false;
		}
		// A new event is heard at once when the desktop has an alarm sound.
		events.push_back(BeepEvent{name, ThemeAlarmSound()});
		return true;
	});
}

// Without a name the event is "Beep". An unknown event, an empty sound, a missing file or a player
// that can't be started each lead to the bell, and the result is B_OK either way.
status_t system_beep(const char* eventName)
{
	std::string name = eventName != nullptr ? eventName : "Beep";
	std::string sound;
	for (const BeepEvent& event : ReadEvents()) {
		if (event.name == name)
			sound = event.sound;
	}
	// Only an absolute path is taken, so the player never reads it as an option.
	if (!sound.empty() && sound[0] == '/') {
		std::string hostPath = layer::HostPath(sound);
		struct stat info;
		if (stat(hostPath.c_str(), &info) == 0 && S_ISREG(info.st_mode) && Play(hostPath)) {
			diag_printf("beep '%s': %s\n", name.c_str(), hostPath.c_str());
			Record(name.c_str(), hostPath);
			return B_OK;
		}
	}
	diag_printf("beep '%s': bell\n", name.c_str());
	RingBell();
	Record(name.c_str(), "bell");
	return B_OK;
}

status_t beep()
{
	return system_beep(nullptr);
}

namespace layer {

// Sets an event's sound, adding the event if it is new. A null or empty path is stored as an empty
// sound, which means the bell; any other path must be absolute.
status_t SetBeepEventSound(const char* eventName, const char* soundPath)
{
	if (eventName == nullptr || *eventName == '\0' || !IsPlainText(eventName, kMaxNameLength))
		return B_BAD_VALUE;
	std::string sound = soundPath != nullptr ? soundPath : "";
	if (!IsPlainText(sound.c_str(), 4096) || (!sound.empty() && sound[0] != '/'))
		return B_BAD_VALUE;
	std::string name = eventName;
	return UpdateEvents([&](std::vector<BeepEvent>& events) {
		for (BeepEvent& event : events) {
			if (event.name == name) {
				event.sound = sound;
				return true;
			}
		}
		events.push_back(BeepEvent{name, sound});
		return true;
	});
}

status_t GetBeepEventSound(const char* eventName, char* soundPath, size_t size)
{
	if (eventName == nullptr || soundPath == nullptr || size == 0)
		return B_BAD_VALUE;
	for (const BeepEvent& event : ReadEvents()) {
		if (event.name == eventName) {
			// The closing zero byte needs room too: a path of 10 characters takes a size of 11. On
			// failure the caller's buffer is left untouched.
			if (event.sound.size() >= size)
				return B_NAME_TOO_LONG;
			memcpy(soundPath, event.sound.c_str(), event.sound.size() + 1);
			return B_OK;
		}
	}
	return B_NAME_NOT_FOUND;
}

void SetBellFunction(BellFunction bell)
{
	sBell.store(bell);
}

}  // namespace layer
