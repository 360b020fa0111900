// Enters the installed programs into the user's type database: each signature with its
// executable, and each program as the preferred application of the types it handles,
// unless the user chose another application that can still be started.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "BootNamespace.h"
#include "HandOff.h"
#include "HostFolders.h"
#include "Message.h"
#include "MimeType.h"
#include "UniqueFd.h"

namespace {

void Usage()
{
	fprintf(stderr,
		"usage: orv-register                         register every installed program\n"
		"       orv-register --install <folder>       install the programs built into <folder>\n"
		"                                             and register them\n"
		"       orv-register --app <signature> <path> register one application (a /boot path)\n"
		"       orv-register --host-path <path>       print the host path of a /boot path\n");
}

// Copies beside the target and renames over it, so a program that runs from the old file
// keeps its copy and nobody ever starts half a file.
bool InstallFile(const std::string& source, const std::string& target, mode_t mode)
{
	std::string folder = target.substr(0, target.rfind('/'));
	if (layer::MakeFolders(folder, 0755) != B_OK) {
		fprintf(stderr, "orv-register: cannot make %s: %s\n", folder.c_str(), strerror(errno));
		return false;
	}
	layer::UniqueFd in(open(source.c_str(), O_RDONLY | O_CLOEXEC));
	if (in.Get() < 0) {
		fprintf(stderr, "orv-register: %s: %s\n", source.c_str(), strerror(errno));
		return false;
	}
	// The temporary file goes into the target's own folder because rename() replaces a file in one
	// step only within a file system.
	std::string pattern = folder + "/.install-XXXXXX";
	// mkostemp() writes the chosen name over the X's, so it needs a writable, null-terminated
	// buffer; the same buffer later names the file to rename or remove.
	std::vector<char> temporary(pattern.begin(), pattern.end());
	temporary.push_back('\0');
	layer::UniqueFd out(mkostemp(temporary.data(), O_CLOEXEC));
	if (out.Get() < 0) {
		fprintf(stderr, "orv-register: cannot write in %s: %s\n", folder.c_str(), strerror(errno));
		return false;
	}
	bool ok = true;
	char buffer[65536];
	while (ok) {
		ssize_t got = read(in.Get(), buffer, sizeof(buffer));
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0) {
			// Zero is the end of the source and counts as success; a negative result is a read
			// error.
			ok = got == 0;
			break;
		}
		// write() may take less than it was given: if 40000 of 65536 bytes go out, the next round
		// offers the remaining 25536 from offset 40000. An interrupted write changes neither `ok`
		// nor `done` and is simply repeated.
		for (ssize_t done = 0; ok && done < got;) {
			ssize_t written = write(out.Get(), buffer + done, size_t(got - done));
			if (written < 0 && errno != EINTR)
				ok = false;
			else if (written > 0)
				done += written;
		}
	}
	// The order matters. mkostemp() creates the file for its owner alone, so the mode is set while
	// the descriptor is open. Closing can still reveal a write error and is therefore checked, and
	// the rename comes last so that only a complete file takes over the target's name.
	ok = ok && fchmod(out.Get(), mode) == 0 && close(out.Release()) == 0
		&& rename(temporary.data(), target.c_str()) == 0;
	if (!ok) {
		// Printed before unlink(), which could overwrite the errno of the step that failed.
		fprintf(stderr, "orv-register: cannot install %s: %s\n", target.c_str(), strerror(errno));
		unlink(temporary.data());
	}
	return ok;
}

bool IsFile(const std::string& path)
{
	struct stat info;
	// stat() follows symbolic links, so a link to a regular file counts as a file.
	return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A program missing from the build folder is skipped and is no failure. A failed copy is counted
// and the rest still go ahead; the result is 1 if there was at least one such failure, otherwise
// 0.
int Install(const std::string& built)
{
	int failures = 0;
	for (const handoff::ProgramInfo& program : handoff::Programs()) {
		std::string source = built + "/" + program.binary;
		if (!IsFile(source)) {
			printf("not built: %s\n", program.binary);
			continue;
		}
		if (InstallFile(source, layer::HostPath(program.path), 0755))
			printf("installed %s\n", program.path);
		else
			failures++;
	}
	// The command-line tools go to /boot/system/bin, this program among them.
	static const char* const kTools[] = {"orv-register", "listattr", "catattr", "addattr",
		"rmattr", "query", "mkindex", "lsindex", "reindex", "bootpath"};
	for (const char* tool : kTools) {
		std::string source = built + "/" + tool;
		// Tools that were not built are passed over without a message.
		if (IsFile(source)
			&& !InstallFile(source, layer::HostPath(std::string("/boot/system/bin/") + tool), 0755))
			failures++;
	}
	// The language files sit beside the programs that read them.
	std::string dictionaries = built + "/Dictionaries";
	// closedir() runs when the pointer goes out of scope, but not for a null one, so a build
	// without this folder needs no special handling.
	std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(dictionaries.c_str()), closedir);
	if (dir) {
		std::string target = layer::HostPath("/boot/apps/Orvane/Dictionaries");
		while (dirent* item = readdir(dir.get())) {
			std::string source = dictionaries + "/" + item->d_name;
			// The dot test drops ".", ".." and hidden files. Data files get mode 0644, without the
			// execute permission the programs have.
			if (item->d_name[0] != '.' && IsFile(source)
				&& !InstallFile(source, target + "/" + item->d_name, 0644))
				failures++;
		}
	}
	return failures == 0 ? 0 : 1;
}

bool IsInstalled(const char* platformPath)
{
	std::string host = layer::HostPath(platformPath);
	struct stat info;
	// Asks for execute permission on top of what IsFile() checks, since a program that cannot be
	// started should not be registered.
	return stat(host.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(host.c_str(), X_OK) == 0;
}

// Returns 0 when everything was entered and 1 otherwise. If the application itself cannot be
// registered its types are left untouched; after that, one failing type does not stop the others.
int RegisterOne(const char* signature, const char* path, const char* description,
	const std::vector<const char*>& types)
{
	status_t status = layer::RegisterApplication(signature, path, description);
	if (status != B_OK) {
		fprintf(stderr, "orv-register: %s: %s\n", signature, strerror_b(status));
		return 1;
	}
	printf("registered %s: %s\n", signature, path);
	int failures = 0;
	for (const char* typeName : types) {
		BMimeType type(typeName);
		char current[B_MIME_TYPE_LENGTH];
		std::string executable;
		// Another application keeps the type only while its executable can still be found and run.
		// If a user's browser is preferred for text/html it stays; once its file is gone, the type
		// passes to `signature`. Signatures are compared without regard to case.
		if (type.GetPreferredApp(current) == B_OK && strcasecmp(current, signature) != 0
			&& handoff::ExecutableFor(current, &executable) == B_OK)
			continue;
		status = type.SetPreferredApp(signature);
		if (status != B_OK) {
			fprintf(stderr, "orv-register: %s: %s\n", typeName, strerror_b(status));
			failures++;
		}
		// Calendars arrive from elsewhere without a type; their name says what they are.
		BMessage extensions;
		const char* any;
		// The extensions are set only when the type has no list or an empty one, so a list already
		// there is not replaced. `any` just receives the first entry for this test.
		if (strcasecmp(typeName, "text/calendar") == 0
			&& (type.GetFileExtensions(&extensions) != B_OK
				|| extensions.FindString("extensions", &any) != B_OK)) {
			BMessage calendar;
			calendar.AddString("extensions", "ics");
			calendar.AddString("extensions", "ifb");
			type.SetFileExtensions(&calendar);
		}
	}
	return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
	// Only looks a path up: it returns before anything is installed or registered.
	if (argc == 3 && strcmp(argv[1], "--host-path") == 0) {
		printf("%s\n", layer::HostPath(argv[2]).c_str());
		return 0;
	}
	// Installing continues into the registration loop below, so a failed copy does not keep the
	// programs that are in place from being registered. Registering a single application returns
	// straight away.
	int result = 0;
	if (argc == 3 && strcmp(argv[1], "--install") == 0)
		result = Install(argv[2]);
	else if (argc == 4 && strcmp(argv[1], "--app") == 0)
		return RegisterOne(argv[2], handoff::PlatformPathOf(argv[3]).c_str(), nullptr, {});
	else if (argc != 1) {
		Usage();
		return 2;
	}
	// A program that is not installed is reported but leaves the result alone. Results are
	// combined with |=, so a 1 from installing or from an earlier program survives later
	// successes.
	for (const handoff::ProgramInfo& program : handoff::Programs()) {
		if (!IsInstalled(program.path)) {
			printf("not installed: %s\n", program.path);
			continue;
		}
		result |= RegisterOne(program.signature, program.path, program.description, program.types);
	}
	return result;
}
