// Runs the launch lines of the user boot script at login, as the platform's boot does: first
// the panel, waited for until it answers, then each enabled line that names a program by its
// path starts that program through the roster, with its words as arguments. The script is read, never handed to a shell; lines with shell
// syntax beyond that are reported and skipped.
//
//   orv-bootscript                              run the user boot script
//   orv-bootscript --log                        the same, its output and that of the programs
//                                               it starts appended to the log file
//   orv-bootscript --install-autostart <entry>  install this program and its autostart entry

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "BootNamespace.h"
#include "Deskbar.h"
#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "FindDirectory.h"
#include "HostFolders.h"
#include "LaunchLine.h"
#include "Path.h"
#include "Roster.h"

namespace {

const char kWho[] = "orv-bootscript";
const char kInstalledPath[] = "/boot/system/bin/orv-bootscript";
const char kAutostartPath[] = "/boot/home/config/settings/autostart/orvane-bootscript.desktop";
const char kExecPlaceholder[] = "@BOOTSCRIPT_RUNNER@";
const char kPanelPath[] = "/boot/system/Deskbar";
// A panel that has not answered by then is reported; the script runs all the same.
constexpr auto kPanelPatience = std::chrono::seconds(30);

bool ReadFile(const char* path, std::string* text)
{
	BFile file(path, B_READ_ONLY);
	off_t size = 0;
	if (file.InitCheck() != B_OK || file.GetSize(&size) != B_OK || size < 0)
		return false;
	text->assign(size_t(size), '\0');
	ssize_t got = file.ReadAt(0, text->data(), text->size());
	if (got < 0)
		return false;
	text->resize(size_t(got));
	return true;
}

// The first entry of the folder matching the pattern, in name order, as a shell picks it.
std::string FirstMatch(const std::string& pattern)
{
	size_t slash = pattern.rfind('/');
	std::string folder = slash == 0 ? "/" : pattern.substr(0, slash);
	std::string leaf = pattern.substr(slash + 1);
	BDirectory directory(folder.c_str());
	std::vector<std::string> names;
	BEntry entry;
	while (directory.InitCheck() == B_OK && directory.GetNextEntry(&entry) == B_OK) {
		char name[B_FILE_NAME_LENGTH];
		if (entry.GetName(name) == B_OK && bootscript::MatchesPattern(leaf, name))
			names.push_back(name);
	}
	if (names.empty())
		return "";
	std::sort(names.begin(), names.end());
	return (folder == "/" ? "" : folder) + "/" + names.front();
}

bool Launch(const bootscript::LaunchLine& line)
{
	std::string program = line.program;
	if (line.pattern) {
		program = FirstMatch(line.program);
		if (program.empty()) {
			fprintf(stderr, "%s: nothing matches %s\n", kWho, line.program.c_str());
			return false;
		}
	}
	entry_ref ref;
	status_t status = get_ref_for_path(program.c_str(), &ref);
	std::vector<const char*> args;
	for (const std::string& argument : line.arguments)
		args.push_back(argument.c_str());
	if (status == B_OK)
		status = be_roster->Launch(&ref, int(args.size()), args.data());
	if (status != B_OK && status != B_ALREADY_RUNNING) {
		fprintf(stderr, "%s: cannot start %s: %s\n", kWho, program.c_str(), strerror_b(status));
		return false;
	}
	printf("started %s\n", program.c_str());
	return true;
}

// On the platform the panel is up before the boot script runs, so that the programs it
// starts find it for their replicants. No panel installed is a login without one.
bool StartPanel()
{
	if (BDeskbar().IsRunning())
		return true;
	BEntry panel(kPanelPath);
	if (!panel.Exists())
		return true;
	entry_ref ref;
	status_t status = panel.GetRef(&ref);
	if (status == B_OK)
		status = be_roster->Launch(&ref, 0, nullptr);
	if (status != B_OK && status != B_ALREADY_RUNNING) {
		fprintf(stderr, "%s: cannot start %s: %s\n", kWho, kPanelPath, strerror_b(status));
		return false;
	}
	auto limit = std::chrono::steady_clock::now() + kPanelPatience;
	while (!BDeskbar().IsRunning()) {
		if (std::chrono::steady_clock::now() > limit) {
			fprintf(stderr, "%s: %s does not answer\n", kWho, kPanelPath);
			return false;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	printf("started %s\n", kPanelPath);
	fflush(stdout);
	return true;
}

int RunBootScript()
{
	bool panelUp = StartPanel();
	BPath path;
	if (find_directory(B_USER_BOOT_DIRECTORY, &path) != B_OK
		|| path.Append("UserBootscript") != B_OK) {
		fprintf(stderr, "%s: no user boot folder\n", kWho);
		return 1;
	}
	std::string script;
	if (!ReadFile(path.Path(), &script)) {
		// No script is nothing to do.
		return panelUp ? 0 : 1;
	}
	int failures = panelUp ? 0 : 1;
	size_t start = 0, number = 0;
	while (start < script.size()) {
		size_t end = script.find('\n', start);
		if (end == std::string::npos)
			end = script.size();
		std::string text = script.substr(start, end - start);
		start = end + 1;
		number++;
		bootscript::LaunchLine line = bootscript::ParseLine(text);
		if (line.kind == bootscript::LineKind::kRefused) {
			fprintf(stderr, "%s: line %zu skipped (%s): %s\n", kWho, number, line.reason.c_str(),
				text.c_str());
			failures++;
		} else if (line.kind == bootscript::LineKind::kLaunch && !Launch(line)) {
			failures++;
		}
	}
	return failures == 0 ? 0 : 1;
}

// Writes beside the target and renames over it, so nobody ever reads half a file.
bool WriteHostFile(const std::string& target, const std::string& text, mode_t mode)
{
	std::string folder = target.substr(0, target.rfind('/'));
	if (layer::MakeFolders(folder, 0755) != B_OK) {
		fprintf(stderr, "%s: cannot make %s: %s\n", kWho, folder.c_str(), strerror(errno));
		return false;
	}
	std::string temporary = folder + "/.orv-bootscript-XXXXXX";
	int fd = mkstemp(temporary.data());
	if (fd < 0) {
		fprintf(stderr, "%s: cannot write in %s: %s\n", kWho, folder.c_str(), strerror(errno));
		return false;
	}
	bool ok = true;
	for (size_t done = 0; ok && done < text.size();) {
		ssize_t written = write(fd, text.data() + done, text.size() - done);
		if (written < 0 && errno != EINTR)
			ok = false;
		else if (written > 0)
			done += size_t(written);
	}
	ok = ok && fchmod(fd, mode) == 0;
	ok = close(fd) == 0 && ok;
	ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
	if (!ok) {
		fprintf(stderr, "%s: cannot write %s: %s\n", kWho, target.c_str(), strerror(errno));
		unlink(temporary.c_str());
	}
	return ok;
}

bool ReadHostFile(const std::string& path, std::string* text)
{
	int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return false;
	text->clear();
	char buffer[65536];
	ssize_t got;
	while ((got = read(fd, buffer, sizeof(buffer))) != 0) {
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0) {
			close(fd);
			return false;
		}
		text->append(buffer, size_t(got));
	}
	close(fd);
	return true;
}

// A program path as one argument of a desktop entry's Exec key: quoted, with the quoting
// rules of the key and of its string value applied.
bool ExecArgument(const std::string& path, std::string* argument)
{
	std::string quoted = "\"";
	for (char c : path) {
		if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
			return false;
		if (c == '"' || c == '`' || c == '$')
			quoted += "\\\\";
		else if (c == '\\')
			quoted += "\\\\\\";
		else if (c == '%')
			quoted += '%';
		quoted += c;
	}
	*argument = quoted + "\"";
	return true;
}

int InstallAutostart(const char* templatePath)
{
	std::string entry;
	if (!ReadHostFile(templatePath, &entry)) {
		fprintf(stderr, "%s: cannot read %s: %s\n", kWho, templatePath, strerror(errno));
		return 1;
	}
	std::string self;
	if (!ReadHostFile("/proc/self/exe", &self)) {
		fprintf(stderr, "%s: cannot read this program: %s\n", kWho, strerror(errno));
		return 1;
	}
	std::string installed = layer::HostPath(kInstalledPath);
	std::string current;
	if (!(ReadHostFile(installed, &current) && current == self)
		&& !WriteHostFile(installed, self, 0755))
		return 1;

	std::string exec;
	size_t at = entry.find(kExecPlaceholder);
	if (at == std::string::npos || !ExecArgument(installed, &exec)) {
		fprintf(stderr, "%s: no place for %s in %s\n", kWho, installed.c_str(), templatePath);
		return 1;
	}
	entry.replace(at, strlen(kExecPlaceholder), exec);
	std::string target = layer::HostPath(kAutostartPath);
	std::string old;
	if (!(ReadHostFile(target, &old) && old == entry) && !WriteHostFile(target, entry, 0644))
		return 1;
	printf("installed %s\ninstalled %s\n", kInstalledPath, kAutostartPath);
	return 0;
}

// The log of the programs a login starts: $XDG_STATE_HOME/orvane/orvane.log, by default under
// ~/.local/state. Standard output and errors go there, and the programs started inherit them.
bool LogToStateFile()
{
	const char* state = getenv("XDG_STATE_HOME");
	std::string folder;
	if (state != nullptr && state[0] == '/')
		folder = state;
	else if (const char* home = getenv("HOME"); home != nullptr && home[0] == '/')
		folder = std::string(home) + "/.local/state";
	else
		return false;
	folder += "/orvane";
	if (layer::MakeFolders(folder, 0700) != B_OK)
		return false;
	std::string log = folder + "/orvane.log";
	int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
	if (fd < 0)
		return false;
	fflush(stdout);
	fflush(stderr);
	bool ok = dup2(fd, STDOUT_FILENO) >= 0 && dup2(fd, STDERR_FILENO) >= 0;
	close(fd);
	// Lines in the order they were said, whichever stream said them.
	setvbuf(stdout, nullptr, _IOLBF, 0);
	return ok;
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc == 1)
		return RunBootScript();
	if (argc == 2 && strcmp(argv[1], "--log") == 0) {
		if (!LogToStateFile())
			fprintf(stderr, "%s: no log file: %s\n", kWho, strerror(errno));
		return RunBootScript();
	}
	if (argc == 3 && strcmp(argv[1], "--install-autostart") == 0)
		return InstallAutostart(argv[2]);
	fprintf(stderr,
		"usage: %s                               run the user boot script\n"
		"       %s --log                         the same, with its output in the log file\n"
		"       %s --install-autostart <entry>   install this program and its login entry\n",
		kWho, kWho, kWho);
	return 2;
}
