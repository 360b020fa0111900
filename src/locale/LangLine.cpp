/*
 * Splits a piece at its double quotes once, in the constructor, and answers the matching questions
 * of both loaders from the kept text.
 */
#include "LangLine.h"

LangLine::LangLine(std::string_view piece)
{
	size_t nul = piece.find('\0');
	if (nul != std::string_view::npos)
		piece = piece.substr(0, nul);
	if (piece.empty() || piece.front() != '"')
		return;
	fCounts = true;
	piece.remove_suffix(1);
	fText.assign(piece);

	size_t quote = std::string::npos;
	size_t from = 0;
	for (int i = 0; i < 3; i++) {
		quote = fText.find('"', from);
		if (quote == std::string::npos)
			return;
		from = quote + 1;
	}
	// In "Save" "Sichern" the third quote opens the translation and the fourth ends it, giving
	// Sichern.
	size_t end = fText.find('"', from);
	fTranslation = fText.substr(from, end == std::string::npos ? std::string::npos : end - from);
	fHasTranslation = true;
}

bool
LangLine::AppliesTo(std::string_view label) const
{
	if (!fCounts)
		return false;
	// For the label Save this is index 5, where the closing quote of "Save" stands.
	size_t at = label.size() + 1;
	if (at >= fText.size() || fText[at] != '"')
		return false;
	return fText.find(label) != std::string::npos;
}

bool
LangLine::MatchesSource(std::string_view source) const
{
	if (!fCounts)
		return false;
	std::string search = "\"";
	for (char c : source) {
		if (c == '\n')
			search += "\\n";
		else
			search += c;
	}
	search += '"';
	return fText.find(search) != std::string::npos;
}
