#ifndef _LAUNCH_LINE_H
#define _LAUNCH_LINE_H

#include <string>
#include <vector>

// One line of the user boot script, read without a shell: a program given by its absolute
// path (wildcards allowed in its last component) and its arguments, optionally ended by "&".
namespace bootscript {

enum class LineKind {
	kNothing,    // blank or a comment
	kLaunch,     // a program to start
	kRefused     // shell syntax this reader does not run
};

struct LaunchLine {
	LineKind kind = LineKind::kNothing;
	std::string program;  // a platform path, possibly with wildcards
	bool pattern = false;  // the program's last component holds unquoted wildcards
	std::vector<std::string> arguments;
	std::string reason;  // why a line is refused
};

LaunchLine ParseLine(const std::string& line);

// Whether `name` matches the wildcard pattern (* ? and [..] classes); a leading "." must
// be matched by a "." in the pattern.
bool MatchesPattern(const std::string& pattern, const std::string& name);

}  // namespace bootscript

#endif
