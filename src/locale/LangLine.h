#ifndef ORV_LANG_LINE_H
#define ORV_LANG_LINE_H

#include <string>
#include <string_view>

// One piece of a language file as the loaders see it. Only pieces whose first byte is a
// double quote count; their last byte is taken for the line end and dropped, even when
// the piece has none. Like the original C strings, a piece ends at a NUL byte.
class LangLine {
public:
	explicit LangLine(std::string_view piece);

	bool Counts() const { return fCounts; }
	// The text without its last byte.
	const std::string& Text() const { return fText; }

	// The text after the third double quote, up to the next one or the end; lines with
	// fewer than three double quotes supply none.
	bool HasTranslation() const { return fHasTranslation; }
	const std::string& Translation() const { return fTranslation; }

	// Label-list matching: the byte just past `label` plus its opening quote is a double
	// quote, and `label` occurs anywhere in the line. Loose on purpose: existing language
	// files rely on it (one line changes every label it matches).
	bool AppliesTo(std::string_view label) const;

	// String-list matching: the quoted source text, newlines written as backslash-n,
	// occurs anywhere in the line.
	bool MatchesSource(std::string_view source) const;

private:
	bool fCounts = false;
	bool fHasTranslation = false;
	std::string fText;
	std::string fTranslation;
};

#endif
