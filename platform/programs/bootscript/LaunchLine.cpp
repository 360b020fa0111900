/*
 * Splits a script line into words and decides whether it can be launched without a shell.
 * ParseLine reads once from left to right and gives up with a reason at the first syntax it does
 * not carry out, so no part of such a line is launched. MatchesPattern is for resolving the
 * wildcards that ParseLine flags.
 */
#include "LaunchLine.h"

#include <fnmatch.h>

namespace bootscript {

namespace {

bool IsBlank(char c)
{
	return c == ' ' || c == '\t';
}

LaunchLine Refused(const std::string& reason)
{
	LaunchLine line;
	line.kind = LineKind::kRefused;
	line.reason = reason;
	return line;
}

}  // namespace

LaunchLine ParseLine(const std::string& text)
{
	std::string line = text;
	if (!line.empty() && line.back() == '\r')
		line.pop_back();
	size_t start = 0;
	while (start < line.size() && IsBlank(line[start]))
		start++;
	if (start == line.size() || line[start] == '#')
		return LaunchLine();

	std::vector<std::string> words;
	std::vector<bool> wordQuoted;
	std::string word;
	// inWord is separate from an empty word so that '' still yields an empty argument.
	bool inWord = false, quoted = false, background = false;
	for (size_t i = start; i < line.size(); i++) {
		char c = line[i];
		if (background && !IsBlank(c))
			return Refused("text after \"&\"");
		if (IsBlank(c)) {
			if (inWord) {
				words.push_back(word);
				wordQuoted.push_back(quoted);
				word.clear();
				inWord = quoted = false;
			}
			continue;
		}
		if (c == '&') {
			if (i + 1 < line.size() && line[i + 1] == '&')
				return Refused("\"&&\"");
			// The mark only forbids later text; it is not passed on in the result.
			background = true;
			continue;
		}
		if (c == '\'' || c == '"') {
			size_t end = line.find(c, i + 1);
			if (end == std::string::npos)
				return Refused("an open quote");
			std::string inner = line.substr(i + 1, end - i - 1);
			if (c == '"' && inner.find_first_of("$`\\") != std::string::npos)
				return Refused("expansion inside double quotes");
			word += inner;
			inWord = quoted = true;
			i = end;
			continue;
		}
		if (c == '\\') {
			if (i + 1 >= line.size())
				return Refused("a line continued on the next");
			word += line[++i];
			inWord = quoted = true;
			continue;
		}
		if (c == '~' && !inWord)
			return Refused("\"~\"");
		if (std::string("|;<>()$`{}").find(c) != std::string::npos)
			return Refused(std::string("\"") + c + "\"");
		// Inside a word the sign is ordinary, as in a#b.
		if (c == '#' && !inWord)
			break;
		word += c;
		inWord = true;
	}
	if (inWord) {
		words.push_back(word);
		wordQuoted.push_back(quoted);
	}
	if (words.empty())
		return LaunchLine();
	const std::string& program = words[0];
	if (program[0] != '/')
		return Refused("not a program given by its full path");

	LaunchLine launch;
	launch.kind = LineKind::kLaunch;
	launch.program = program;
	std::string leaf = program.substr(program.rfind('/') + 1);
	// One quoted or escaped character makes the whole word literal, wildcards included.
	launch.pattern = !wordQuoted[0] && leaf.find_first_of("*?[") != std::string::npos;
	if (!wordQuoted[0] && program.substr(0, program.rfind('/')).find_first_of("*?[")
			!= std::string::npos)
		return Refused("wildcards in a folder name");
	launch.arguments.assign(words.begin() + 1, words.end());
	return launch;
}

bool MatchesPattern(const std::string& pattern, const std::string& name)
{
	// Without FNM_PERIOD, * would also match hidden names.
	return fnmatch(pattern.c_str(), name.c_str(), FNM_PERIOD) == 0;
}

}  // namespace bootscript
