/*
 * Matches byte strings against patterns with stars, question marks, classes and backslash escapes,
 * without recursion. MatchClass parses one bracketed class for both IsValid and Match, so the two
 * agree on where a class ends. The remaining helpers let a caller tell a plain string from a
 * pattern and pull out its fixed text.
 */
#include "Wildcard.h"

namespace {

// Matches one class starting at pattern[p] == '['; sets `next` past it. False when unclosed.
bool MatchClass(const std::string& pattern, size_t p, unsigned char c, bool* matched,
	size_t* next)
{
	size_t i = p + 1;
	bool negate = false;
	if (i < pattern.size() && (pattern[i] == '^' || pattern[i] == '!')) {
		negate = true;
		i++;
	}
	bool found = false;
	bool first = true;
	// A ] right after the opening or the negation is a member, not the end: []a] holds ] and a.
	while (i < pattern.size() && (pattern[i] != ']' || first)) {
		first = false;
		unsigned char low = static_cast<unsigned char>(pattern[i]);
		if (low == '\\' && i + 1 < pattern.size())
			low = static_cast<unsigned char>(pattern[++i]);
		i++;
		unsigned char high = low;
		// A - just before the closing bracket is a plain member: [a-c] is a range, while [a-]
		// holds a and -. A reversed range such as [c-a] matches nothing.
		if (i + 1 < pattern.size() && pattern[i] == '-' && pattern[i + 1] != ']') {
			high = static_cast<unsigned char>(pattern[i + 1]);
			if (high == '\\' && i + 2 < pattern.size()) {
				high = static_cast<unsigned char>(pattern[i + 2]);
				i++;
			}
			i += 2;
		}
		if (c >= low && c <= high)
			found = true;
	}
	if (i >= pattern.size())
		return false;
	*next = i + 1;
	*matched = found != negate;
	return true;
}

}  // namespace

bool Wildcard::HasWildcards(const std::string& pattern)
{
	for (size_t i = 0; i < pattern.size(); i++) {
		char c = pattern[i];
		if (c == '\\') {
			i++;
			continue;
		}
		if (c == '*' || c == '?' || c == '[')
			return true;
	}
	return false;
}

bool Wildcard::IsValid(const std::string& pattern)
{
	for (size_t i = 0; i < pattern.size(); i++) {
		char c = pattern[i];
		if (c == '\\') {
			if (i + 1 >= pattern.size())
				return false;
			i++;
		} else if (c == '[') {
			bool matched;
			size_t next;
			// Only the end of the class matters here, so byte 0 serves as the character to test.
			if (!MatchClass(pattern, i, 0, &matched, &next))
				return false;
			// The loop's own increment then lands on next.
			i = next - 1;
		}
	}
	return true;
}

std::string Wildcard::Literal(const std::string& pattern)
{
	std::string text;
	for (size_t i = 0; i < pattern.size(); i++) {
		if (pattern[i] == '\\' && i + 1 < pattern.size())
			i++;
		text += pattern[i];
	}
	return text;
}

std::string Wildcard::FixedPrefix(const std::string& pattern)
{
	std::string text;
	for (size_t i = 0; i < pattern.size(); i++) {
		char c = pattern[i];
		if (c == '*' || c == '?' || c == '[')
			break;
		// An escaped wildcard is literal text: a\*b*c gives a*b.
		if (c == '\\' && i + 1 < pattern.size())
			c = pattern[++i];
		text += c;
	}
	return text;
}

bool Wildcard::Match(const std::string& pattern, const std::string& text)
{
	// One remembered star is enough: a later star only ever moves the restart point on.
	size_t p = 0;
	size_t t = 0;
	size_t starP = std::string::npos;
	size_t starT = 0;
	while (t < text.size()) {
		if (p < pattern.size()) {
			char c = pattern[p];
			if (c == '*') {
				starP = ++p;
				starT = t;
				continue;
			}
			if (c == '?') {
				p++;
				t++;
				continue;
			}
			if (c == '[') {
				bool matched;
				size_t next;
				if (!MatchClass(pattern, p, static_cast<unsigned char>(text[t]), &matched, &next))
					return false;
				if (matched) {
					p = next;
					t++;
					continue;
				}
			} else {
				if (c == '\\' && p + 1 < pattern.size())
					c = pattern[p + 1];
				if (c == text[t]) {
					p += pattern[p] == '\\' && p + 1 < pattern.size() ? 2 : 1;
					t++;
					continue;
				}
			}
		}
		if (starP == std::string::npos)
			return false;
		// On a mismatch the last star takes one more byte and matching restarts after it. For a*bc
		// on abbc the star first takes nothing, fails at the second b, then takes one b and
		// matches.
		p = starP;
		t = ++starT;
	}
	// The text is used up, so only stars, which can match nothing, may remain.
	while (p < pattern.size() && pattern[p] == '*')
		p++;
	return p == pattern.size();
}
