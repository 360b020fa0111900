#ifndef ORV_TEST_REFERENCE_READER_H
#define ORV_TEST_REFERENCE_READER_H

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// python3-icalendar through ical_reference.py beside this header: the reader other calendar
// programs' behaviour is checked against.
namespace orv_test {

inline std::string ReferenceScript()
{
	return (std::filesystem::path(__FILE__).parent_path() / "ical_reference.py").string();
}

// The Debian interpreter, which python3-icalendar belongs to.
inline std::string ReferencePython()
{
	return std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
}

inline std::string ShellQuoted(const std::string& text)
{
	std::string quoted = "'";
	for (char c : text)
		quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
	return quoted + "'";
}

inline bool ReferenceReaderPresent()
{
	return system((ReferencePython() + " -c 'import icalendar' >/dev/null 2>&1").c_str()) == 0;
}

// Runs the script in the mode on the files; its output (and errors) into out.
inline bool RunReference(const std::string& mode, const std::vector<std::string>& files,
	std::string* out)
{
	std::string command = ReferencePython() + " " + ShellQuoted(ReferenceScript()) + " " + mode;
	for (const std::string& file : files)
		command += " " + ShellQuoted(file);
	command += " 2>&1";
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr)
		return false;
	char buffer[4096];
	size_t read;
	out->clear();
	while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		out->append(buffer, read);
	return pclose(pipe) == 0;
}

// Undoes the script's escapes ("\n", "\t", "\\").
inline std::string ReferenceUnescape(const std::string& text)
{
	std::string out;
	for (size_t i = 0; i < text.size(); i++) {
		if (text[i] == '\\' && i + 1 < text.size()) {
			const char next = text[++i];
			out.push_back(next == 'n' ? '\n' : next == 't' ? '\t' : next);
		} else {
			out.push_back(text[i]);
		}
	}
	return out;
}

}  // namespace orv_test

#endif
