#ifndef _HAND_OFF_H
#define _HAND_OFF_H

#include <string>
#include <vector>

#include "SupportDefs.h"

// What the platform's small programs share: reading the paths they are given, finding and
// starting host programs (posix_spawn, no shell, no waiting) and the table of the programs.
namespace handoff {

// The platform path for a program argument: /boot paths stay, host paths inside the
// namespace become /boot paths, other absolute paths stay; relative paths are taken from
// the working folder.
std::string PlatformPathOf(const std::string& argument);

// The first executable `name` on PATH, or "".
std::string FindOnPath(const std::string& name);

// Starts `executable` (a host path) with `arguments` (argv[0] included) and returns at once.
status_t Spawn(const std::string& executable, const std::vector<std::string>& arguments);

// Hands `arguments` to the desktop's program `program` found on PATH. Without it, prints
// what would have been opened and still succeeds. Returns the program's exit status.
int HandToDesktop(const char* who, const std::string& program,
	const std::vector<std::string>& arguments);

// Resolves a signature to its executable's host path, checking that it can be run.
status_t ExecutableFor(const char* signature, std::string* hostPath);

struct ProgramInfo {
	const char* signature;
	const char* binary;  // its name in the build's program folder
	const char* path;  // where it is installed, a platform path
	const char* description;
	std::vector<const char*> types;  // of which it is the preferred application
};

// The platform's programs and the system's two, as the install step places them.
const std::vector<ProgramInfo>& Programs();

// Signatures of the platform's programs.
extern const char* const kTrackerSignature;
extern const char* const kMailSignature;
extern const char* const kWebSignature;
extern const char* const kTextEditSignature;
extern const char* const kTimeSignature;

}  // namespace handoff

#endif
