/*
 * Hands out a file or a memory block piece by piece from one view of unread bytes, which Refill
 * points at the next chunk.
 */
#include "LangLineReader.h"

#include <algorithm>

#include "File.h"

namespace {
constexpr size_t kChunk = 4096;
}

LangLineReader::LangLineReader(BFile* file)
	:
	fFile(file)
{
}

LangLineReader::LangLineReader(const char* data, size_t size)
	:
	fPending(data != nullptr ? std::string_view(data, size) : std::string_view())
{
}

bool
LangLineReader::Refill()
{
	if (fFile == nullptr)
		return false;
	fBuffer.resize(kChunk);
	ssize_t got = fFile->Read(fBuffer.data(), fBuffer.size());
	if (got <= 0) {
		// Forgetting the file makes the end, or an error, final for later calls.
		fFile = nullptr;
		return false;
	}
	fPending = std::string_view(fBuffer.data(), size_t(got));
	return true;
}

bool
LangLineReader::NextLine(std::string* line)
{
	line->clear();
	while (line->size() < kMaxLine) {
		if (fPending.empty() && !Refill())
			break;
		size_t room = kMaxLine - line->size();
		size_t take = std::min(room, fPending.size());
		size_t end = fPending.substr(0, take).find('\n');
		// The line end belongs to the piece. Without one the loop goes on, across a chunk border
		// if needed.
		if (end != std::string_view::npos)
			take = end + 1;
		line->append(fPending.substr(0, take));
		fPending.remove_prefix(take);
		if (end != std::string_view::npos)
			break;
	}
	return !line->empty();
}
