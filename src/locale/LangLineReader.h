#ifndef ORV_LANG_LINE_READER_H
#define ORV_LANG_LINE_READER_H

#include <string>
#include <string_view>
#include <vector>

#include "SupportDefs.h"

class BFile;

// Reads a language file in pieces the way the line buffer of the original loaders did:
// each piece ends after a line end, or after kMaxLine bytes when the line is longer, so a
// long line comes back as several pieces.
class LangLineReader {
public:
	static constexpr size_t kMaxLine = 254;

	// Reads from the current position of `file`, which must outlive the reader.
	explicit LangLineReader(BFile* file);
	// Reads from memory that must outlive the reader.
	LangLineReader(const char* data, size_t size);

	// The next piece, line end included; false at the end of the data or on a read error.
	bool NextLine(std::string* line);

private:
	bool Refill();

	BFile* fFile = nullptr;
	std::vector<char> fBuffer;
	std::string_view fPending;
};

#endif
