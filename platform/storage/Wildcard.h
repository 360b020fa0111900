#ifndef _STORAGE_WILDCARD_H
#define _STORAGE_WILDCARD_H

#include <string>

// The query language's string patterns: * any run, ? one byte, [..] a class with ranges and
// a leading ^ or ! for its complement, \ takes the next character as it is.
class Wildcard {
public:
	static bool HasWildcards(const std::string& pattern);
	// False for a class that is never closed or a pattern that ends in a lone backslash.
	static bool IsValid(const std::string& pattern);
	static bool Match(const std::string& pattern, const std::string& text);
	// The pattern without its escapes (for a pattern without wildcards).
	static std::string Literal(const std::string& pattern);
	// The literal text before the first wildcard.
	static std::string FixedPrefix(const std::string& pattern);
};

#endif
