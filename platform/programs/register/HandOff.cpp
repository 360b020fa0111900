/*
 * Resolves paths, program names and signatures to host files and starts programs from them.
 * HandToDesktop() looks a program up and gives it to Spawn(), which does not wait, so the result
 * tells whether the start worked and not how the program ended. ExecutableFor() goes from a
 * signature through the type database to a runnable file. Programs() is the table that installing
 * and registering both walk.
 */
#include "HandOff.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BootNamespace.h"
#include "Diagnostics.h"
#include "HostPrograms.h"
#include "MimeType.h"

extern char** environ;

namespace handoff {

const char* const kTrackerSignature = "application/x-vnd.Be-TRAK";
const char* const kMailSignature = "application/x-vnd.Beam";
const char* const kWebSignature = "application/x-vnd.Layer-WebBridge";
const char* const kTextEditSignature = "application/x-vnd.Haiku-StyledEdit";
const char* const kTimeSignature = "application/x-vnd.Haiku-Time";

std::string PlatformPathOf(const std::string& argument)
{
	std::string path = argument;
	if (path.empty())
		return path;
	// "a.txt" in the folder /home/u becomes "/home/u/a.txt"; "." and ".." are not resolved here.
	// If the working folder cannot be read, the path stays relative.
	if (path[0] != '/') {
		// A null buffer makes getcwd() allocate the result, hence the free() below.
		char* cwd = getcwd(nullptr, 0);
		if (cwd != nullptr) {
			path = std::string(cwd) + "/" + path;
			free(cwd);
		}
	}
	// The slash in the comparison matters: "/bootleg/x" must not pass for a platform path.
	if (path == "/boot" || path.compare(0, 6, "/boot/") == 0)
		return path;
	std::string platformPath;
	if (layer::PlatformPath(path, &platformPath))
		return platformPath;
	return path;
}

std::string FindOnPath(const std::string& name)
{
	return layer::FindHostProgram(name);
}

status_t Spawn(const std::string& executable, const std::vector<std::string>& arguments)
{
	// The first argument serves as argv[0], so an empty list cannot be started.
	if (arguments.empty())
		return B_BAD_VALUE;
	std::vector<char*> argv;
	// The pointers borrow from `arguments`, which outlives the call to posix_spawn().
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	if (posix_spawn_file_actions_init(&actions) != 0)
		return B_NO_MEMORY;
	// The child reads end-of-file instead of taking the caller's input; its output and errors
	// still go where the caller's go.
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	pid_t pid = -1;
	int error = posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	// posix_spawn() returns the error number itself, so errno is not consulted.
	if (error != 0)
		return b_status_from_errno(error);
	diag_printf("started %s (%d)\n", executable.c_str(), int(pid));
	return B_OK;
}

int HandToDesktop(const char* who, const std::string& program,
	const std::vector<std::string>& arguments)
{
	std::string executable = FindOnPath(program);
	if (executable.empty()) {
		printf("%s: no %s here; would have opened:", who, program.c_str());
		for (const std::string& argument : arguments)
			printf(" %s", argument.c_str());
		printf("\n");
		return 0;
	}
	// The child sees the bare name as argv[0], while the full path found above is what gets
	// executed.
	std::vector<std::string> argv = {program};
	argv.insert(argv.end(), arguments.begin(), arguments.end());
	status_t status = Spawn(executable, argv);
	if (status != B_OK) {
		fprintf(stderr, "%s: cannot start %s: %s\n", who, executable.c_str(), strerror_b(status));
		return 1;
	}
	return 0;
}

status_t ExecutableFor(const char* signature, std::string* hostPath)
{
	BMimeType type(signature);
	if (type.InitCheck() != B_OK)
		return B_BAD_VALUE;
	entry_ref ref;
	status_t status = type.GetAppHint(&ref);
	if (status != B_OK)
		return B_LAUNCH_FAILED_APP_NOT_FOUND;
	std::string path = layer::HostPath(ref.Path());
	struct stat info;
	// Folders can pass the X_OK test too, so the file must also be a regular one. `hostPath` is
	// written only after all three checks.
	if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || access(path.c_str(), X_OK) != 0)
		return B_LAUNCH_FAILED_EXECUTABLE;
	*hostPath = path;
	return B_OK;
}

const std::vector<ProgramInfo>& Programs()
{
	// Built on the first call and kept until the process ends, so callers may hold on to the
	// reference. An entry without types is registered but made preferred for nothing.
	static const std::vector<ProgramInfo> programs = {
		{kTrackerSignature, "Tracker", "/boot/system/Tracker", "Tracker",
			{B_DIRECTORY_MIME_TYPE, B_QUERY_MIME_TYPE}},
		{kMailSignature, "MailBridge", "/boot/system/apps/MailBridge", "Mail",
			{"text/x-email", "application/x-vnd.Be.URL.mailto"}},
		{kWebSignature, "WebBridge", "/boot/system/apps/WebBridge", "Web browser",
			{"text/html", "application/x-vnd.Be.URL.http", "application/x-vnd.Be.URL.https"}},
		{kTextEditSignature, "StyledEdit", "/boot/system/apps/StyledEdit", "StyledEdit",
			{"text/plain"}},
		{kTimeSignature, "Time", "/boot/system/preferences/Time", "Time", {}},
		{"application/x-vnd.Layer-NotifyBridge", "NotifyBridge", "/boot/system/apps/NotifyBridge",
			"Notifications", {}},
		{"application/x-vnd.Be-TSKB", "Deskbar", "/boot/system/Deskbar", "Deskbar", {}},
		{"application/x-Event", "Orvane", "/boot/apps/Orvane/Orvane", "Orvane",
			{"text/x-Orvane", "text/calendar"}},
		{"application/x-vnd.VorivEvizori", "Tesvar", "/boot/apps/Orvane/Tesvar", "Tesvar", {}},
	};
	return programs;
}

}  // namespace handoff
