// The notification bridge. Posts one notification to the desktop's notification service
// (org.freedesktop.Notifications on the session bus) through gdbus, the bus tool of the
// desktop's GLib, with no shell in between. With a file to open it stays until the
// notification is clicked or closed, and a click opens the file through the file manager.
//   NotifyBridge --title <text> [--content <text>] [--group <name>]
//                [--urgency low|normal|critical] [--open <path>]

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "Entry.h"
#include "HandOff.h"
#include "Roster.h"
#include "UniqueFd.h"

extern char** environ;

namespace {

const char kWho[] = "NotifyBridge";
const char kService[] = "org.freedesktop.Notifications";
const char kObject[] = "/org/freedesktop/Notifications";
const char kTrackerPath[] = "/boot/system/Tracker";
// A notification nobody answers is given up after a day.
constexpr int kMaxWaitSeconds = 24 * 3600;
constexpr int kCallSeconds = 30;

// A gdbus run whose standard output is read through a pipe; ended and reaped when it goes.
class Child {
public:
	Child(const std::string& program, const std::vector<std::string>& arguments)
	{
		int fds[2];
		if (pipe2(fds, O_CLOEXEC) != 0)
			return;
		layer::UniqueFd readEnd(fds[0]);
		layer::UniqueFd writeEnd(fds[1]);
		std::vector<std::string> all = {program};
		all.insert(all.end(), arguments.begin(), arguments.end());
		std::vector<char*> argv;
		for (std::string& argument : all)
			argv.push_back(argument.data());
		argv.push_back(nullptr);
		posix_spawn_file_actions_t actions;
		if (posix_spawn_file_actions_init(&actions) != 0)
			return;
		posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
		posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), 1);
		posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
		if (posix_spawn(&fPid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
			fPid = -1;
		posix_spawn_file_actions_destroy(&actions);
		if (fPid > 0)
			fOut.Reset(readEnd.Release());
	}

	~Child()
	{
		if (fPid > 0) {
			kill(fPid, SIGTERM);
			Wait();
		}
	}

	Child(const Child&) = delete;
	Child& operator=(const Child&) = delete;

	bool Started() const { return fPid > 0 && fOut.Get() >= 0; }

	// The next line of output, waiting at most `seconds`; false at the end or on time-out.
	bool ReadLine(std::string* line, int seconds)
	{
		auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
		for (;;) {
			size_t end = fBuffer.find('\n');
			if (end != std::string::npos) {
				*line = fBuffer.substr(0, end);
				fBuffer.erase(0, end + 1);
				return true;
			}
			if (fOut.Get() < 0)
				return false;
			auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
				limit - std::chrono::steady_clock::now()).count();
			if (left <= 0)
				return false;
			pollfd entry = {fOut.Get(), POLLIN, 0};
			int ready = poll(&entry, 1, int(std::min<long long>(left, 3600 * 1000)));
			if (ready < 0 && errno == EINTR)
				continue;
			if (ready <= 0)
				continue;
			char buffer[4096];
			ssize_t got = read(fOut.Get(), buffer, sizeof(buffer));
			if (got < 0 && errno == EINTR)
				continue;
			if (got <= 0) {
				fOut.Reset();
				if (!fBuffer.empty()) {
					*line = std::exchange(fBuffer, std::string());
					return true;
				}
				return false;
			}
			fBuffer.append(buffer, size_t(got));
		}
	}

	// All output until the end, then the exit status (-1 when it took too long).
	int Finish(std::string* output, int seconds)
	{
		std::string line;
		while (ReadLine(&line, seconds))
			*output += line + "\n";
		if (fOut.Get() >= 0)
			kill(fPid, SIGTERM);
		return Wait();
	}

private:
	int Wait()
	{
		int status = 0;
		while (waitpid(fPid, &status, 0) < 0) {
			if (errno != EINTR) {
				fPid = -1;
				return -1;
			}
		}
		fPid = -1;
		return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	}

	pid_t fPid = -1;
	layer::UniqueFd fOut;
	std::string fBuffer;
};

// The length of the valid UTF-8 sequence at `text`, 0 when it is not one.
size_t Utf8Length(const unsigned char* text, size_t left)
{
	unsigned char first = text[0];
	size_t length = first < 0x80 ? 1 : (first >> 5) == 0x6 ? 2 : (first >> 4) == 0xe ? 3
		: (first >> 3) == 0x1e ? 4 : 0;
	if (length == 0 || length > left)
		return 0;
	for (size_t i = 1; i < length; i++) {
		if ((text[i] & 0xc0) != 0x80)
			return 0;
	}
	return length;
}

// A GVariant text string literal: gdbus parses every argument, so text from an event is
// never read as anything but one string.
std::string Quoted(const std::string& text)
{
	std::string quoted = "'";
	const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
	for (size_t i = 0; i < text.size();) {
		unsigned char c = bytes[i];
		size_t length = Utf8Length(bytes + i, text.size() - i);
		if (length == 0) {
			quoted += "\xEF\xBF\xBD";
			i++;
			continue;
		}
		if (c == '\\' || c == '\'') {
			quoted += '\\';
			quoted += char(c);
		} else if (c == '\n') {
			quoted += "\\n";
		} else if (c == '\t') {
			quoted += "\\t";
		} else if (c < 0x20 || c == 0x7f) {
			char code[8];
			snprintf(code, sizeof(code), "\\u%04x", unsigned(c));
			quoted += code;
		} else {
			quoted.append(text, i, length);
		}
		i += length;
	}
	return quoted + "'";
}

// Servers that take markup in the body would read "<" as the start of a tag.
std::string EscapedMarkup(const std::string& text)
{
	std::string escaped;
	for (char c : text) {
		if (c == '&')
			escaped += "&amp;";
		else if (c == '<')
			escaped += "&lt;";
		else if (c == '>')
			escaped += "&gt;";
		else
			escaped += c;
	}
	return escaped;
}

bool HasSessionBus()
{
	const char* address = getenv("DBUS_SESSION_BUS_ADDRESS");
	if (address != nullptr && address[0] != '\0')
		return true;
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	if (runtime == nullptr || runtime[0] != '/')
		return false;
	struct stat info;
	std::string bus = std::string(runtime) + "/bus";
	return stat(bus.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

std::vector<std::string> CallArguments(const char* method)
{
	return {"call", "--session", "--dest", kService, "--object-path", kObject, "--method",
		std::string(kService) + "." + method};
}

struct Options {
	std::string title;
	std::string content;
	std::string group = "Notification";
	std::string urgency = "normal";
	std::string open;
};

bool ParseOptions(int argc, char** argv, Options* options)
{
	bool haveTitle = false;
	for (int i = 1; i + 1 < argc; i += 2) {
		std::string name = argv[i];
		std::string value = argv[i + 1];
		if (name == "--title") {
			options->title = value;
			haveTitle = true;
		} else if (name == "--content") {
			options->content = value;
		} else if (name == "--group") {
			options->group = value;
		} else if (name == "--urgency") {
			if (value != "low" && value != "normal" && value != "critical")
				return false;
			options->urgency = value;
		} else if (name == "--open") {
			options->open = handoff::PlatformPathOf(value);
		} else {
			return false;
		}
	}
	return haveTitle && argc % 2 == 1;
}

// The notification's number from "(uint32 7,)".
bool ParseId(const std::string& output, unsigned long* id)
{
	size_t at = output.find("uint32 ");
	if (at == std::string::npos)
		return false;
	char* end = nullptr;
	*id = strtoul(output.c_str() + at + 7, &end, 10);
	return end != output.c_str() + at + 7;
}

// A signal line of `gdbus monitor`: "<object>: <interface>.<signal> (uint32 7, ...)".
bool IsSignal(const std::string& line, const char* signal, unsigned long id)
{
	std::string head = std::string(kObject) + ": " + kService + "." + signal + " (uint32 "
		+ std::to_string(id) + ",";
	return line.compare(0, head.size(), head) == 0;
}

int OpenFile(const std::string& path)
{
	entry_ref tracker;
	tracker.SetPath(kTrackerPath);
	const char* args[] = {path.c_str()};
	printf("%s: opening %s\n", kWho, path.c_str());
	status_t status = be_roster->Launch(&tracker, 1, args);
	if (status != B_OK && status != B_ALREADY_RUNNING) {
		fprintf(stderr, "%s: cannot open %s: %s\n", kWho, path.c_str(), strerror_b(status));
		return 1;
	}
	return 0;
}

int Post(const Options& options)
{
	if (!HasSessionBus()) {
		fprintf(stderr, "%s: no session bus, so no notification: %s\n", kWho,
			options.title.c_str());
		return 1;
	}
	std::string gdbus = handoff::FindOnPath("gdbus");
	if (gdbus.empty()) {
		fprintf(stderr, "%s: no gdbus here, so no notification: %s\n", kWho,
			options.title.c_str());
		return 1;
	}
	std::string capabilities;
	Child ask(gdbus, CallArguments("GetCapabilities"));
	if (!ask.Started() || ask.Finish(&capabilities, kCallSeconds) != 0) {
		fprintf(stderr, "%s: no notification service answers: %s\n", kWho,
			options.title.c_str());
		return 1;
	}
	bool markup = capabilities.find("'body-markup'") != std::string::npos;
	bool clickable = !options.open.empty()
		&& capabilities.find("'actions'") != std::string::npos;

	// Listening starts before the notification is shown, so no click is missed.
	std::unique_ptr<Child> monitor;
	if (clickable) {
		monitor = std::make_unique<Child>(gdbus, std::vector<std::string>{"monitor",
			"--session", "--dest", kService, "--object-path", kObject});
		std::string first;
		if (!monitor->Started() || !monitor->ReadLine(&first, kCallSeconds)) {
			fprintf(stderr, "%s: cannot listen for clicks\n", kWho);
			monitor.reset();
			clickable = false;
		}
	}

	int urgency = options.urgency == "low" ? 0 : options.urgency == "critical" ? 2 : 1;
	std::vector<std::string> notify = CallArguments("Notify");
	notify.push_back(Quoted(options.group));
	notify.push_back("uint32 0");
	notify.push_back("''");
	notify.push_back(Quoted(options.title));
	notify.push_back(Quoted(markup ? EscapedMarkup(options.content) : options.content));
	notify.push_back(clickable ? "['default', 'Open']" : "@as []");
	notify.push_back("{'urgency': <byte " + std::to_string(urgency) + ">}");
	notify.push_back("int32 -1");
	std::string answer;
	Child call(gdbus, notify);
	unsigned long id = 0;
	if (!call.Started() || call.Finish(&answer, kCallSeconds) != 0 || !ParseId(answer, &id)) {
		fprintf(stderr, "%s: the notification service refused: %s\n", kWho,
			options.title.c_str());
		return 1;
	}
	if (!clickable)
		return 0;

	std::string line;
	auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(kMaxWaitSeconds);
	for (;;) {
		auto left = std::chrono::duration_cast<std::chrono::seconds>(
			limit - std::chrono::steady_clock::now()).count();
		if (left <= 0 || !monitor->ReadLine(&line, int(left)))
			return 0;
		if (IsSignal(line, "ActionInvoked", id)) {
			if (line.find("'default'") != std::string::npos)
				return OpenFile(options.open);
		} else if (IsSignal(line, "NotificationClosed", id)) {
			return 0;
		} else if (line.find("does not have an owner") != std::string::npos) {
			// The service went away, and the notification with it.
			return 0;
		}
	}
}

}  // namespace

int main(int argc, char** argv)
{
	Options options;
	if (!ParseOptions(argc, argv, &options)) {
		fprintf(stderr, "usage: %s --title <text> [--content <text>] [--group <name>] "
			"[--urgency low|normal|critical] [--open <path>]\n", kWho);
		return 2;
	}
	signal(SIGPIPE, SIG_IGN);
	return Post(options);
}
