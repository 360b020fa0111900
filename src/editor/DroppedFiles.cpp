/*
 * Turns a dropped file into an attendee's address or a link. ReadDroppedFile goes by the file's
 * type: person files and bookmarks give an attribute, while vCards and desktop entries are read as
 * text and handed to VCardEmail or DesktopLinkUrl. Both parsers split the text with Lines and pass
 * their result through Clean. Whatever cannot be opened, recognised or parsed ends as
 * DropKind::kNone without an error message.
 */
#include "DroppedFiles.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "EntryRef.h"
#include "EventFile.h"
#include "File.h"
#include "Mime.h"
#include "Node.h"
#include "NodeInfo.h"

namespace {

// Contact and link files are small; a larger file is not one of them.
const off_t kMostBytes = 256 * 1024;

bool EndsWith(const std::string& text, const char* tail)
{
	size_t length = strlen(tail);
	if (text.size() < length)
		return false;
	for (size_t i = 0; i < length; i++) {
		// tolower takes no negative values except EOF, so bytes above 127 must be cast where char
		// is signed.
		if (tolower(uint8(text[text.size() - length + i])) != tolower(uint8(tail[i])))
			return false;
	}
	return true;
}

bool StartsWithNoCase(const std::string& text, const char* head)
{
	size_t length = strlen(head);
	if (text.size() < length)
		return false;
	for (size_t i = 0; i < length; i++) {
		if (toupper(uint8(text[i])) != toupper(uint8(head[i])))
			return false;
	}
	return true;
}

// Lines without their ends, folded lines joined (a line that starts with a blank or a tab
// continues the one before, as vCards write them).
std::vector<std::string> Lines(const std::string& text, bool unfold)
{
	std::vector<std::string> lines;
	size_t pos = 0;
	while (pos < text.size()) {
		size_t end = text.find('\n', pos);
		if (end == std::string::npos)
			end = text.size();
		std::string line = text.substr(pos, end - pos);
		if (!line.empty() && line.back() == '\r')
			line.pop_back();
		// The first blank only marks the fold and is dropped: "EMAIL:a@exam" followed by " ple"
		// becomes "EMAIL:a@example".
		if (unfold && !lines.empty() && !line.empty() && (line[0] == ' ' || line[0] == '\t'))
			lines.back() += line.substr(1);
		else
			lines.push_back(line);
		pos = end + 1;
	}
	return lines;
}

std::string Trimmed(std::string text)
{
	while (!text.empty() && isspace(uint8(text.back())))
		text.pop_back();
	size_t start = 0;
	while (start < text.size() && isspace(uint8(text[start])))
		start++;
	return text.substr(start);
}

// Only printable text without line breaks goes into the description.
bool Clean(const std::string& value)
{
	if (value.empty())
		return false;
	for (char c : value) {
		// Without the cast, the bytes of a UTF-8 letter would be negative where char is signed and
		// would count as control characters.
		if (uint8(c) < 0x20 || c == 0x7f)
			return false;
	}
	return true;
}

bool ReadBody(BFile* file, std::string* text)
{
	off_t size = 0;
	// Tested before the buffer is sized, so that a huge file costs no memory.
	if (file->GetSize(&size) != B_OK || size <= 0 || size > kMostBytes)
		return false;
	text->resize(size_t(size));
	ssize_t got = file->ReadAt(0, text->data(), text->size());
	if (got < 0)
		return false;
	// After a short read, only the bytes that came are kept.
	text->resize(size_t(got));
	return true;
}

}  // namespace

std::string VCardEmail(const std::string& text)
{
	bool inCard = false;
	for (const std::string& line : Lines(text, true)) {
		if (StartsWithNoCase(line, "BEGIN:VCARD")) {
			inCard = true;
			continue;
		}
		if (!inCard)
			continue;
		// "EMAIL:a@b", "EMAIL;TYPE=work:a@b", or with a group "item1.EMAIL:a@b".
		size_t colon = line.find(':');
		if (colon == std::string::npos)
			continue;
		// The name ends where parameters or the value begin: "item1.EMAIL;TYPE=work:a@b" gives
		// "item1.EMAIL", and "EMAIL" once the group is cut off. The colon found above guarantees a
		// match.
		std::string name = line.substr(0, line.find_first_of(";:"));
		size_t dot = name.rfind('.');
		if (dot != std::string::npos)
			name = name.substr(dot + 1);
		// The length makes this a test of the whole name; "EMAILX" would pass the first half.
		if (!StartsWithNoCase(name, "EMAIL") || name.size() != 5)
			continue;
		std::string value = Trimmed(line.substr(colon + 1));
		if (StartsWithNoCase(value, "mailto:"))
			value = value.substr(7);
		// An empty address, or one with control characters, is passed over and a later EMAIL line
		// may still serve.
		if (Clean(value))
			return value;
	}
	return "";
}

std::string DesktopLinkUrl(const std::string& text)
{
	bool inEntry = false;
	bool link = false;
	std::string url;
	for (const std::string& raw : Lines(text, false)) {
		std::string line = Trimmed(raw);
		if (line.empty() || line[0] == '#')
			continue;
		if (line[0] == '[') {
			// Another header ends the entry, so the keys of later groups are ignored.
			inEntry = line == "[Desktop Entry]";
			continue;
		}
		if (!inEntry)
			continue;
		// The first equals sign divides the line, so later ones stay in the value: "URL=x?a=1"
		// gives "x?a=1".
		size_t equals = line.find('=');
		if (equals == std::string::npos)
			continue;
		std::string key = Trimmed(line.substr(0, equals));
		std::string value = Trimmed(line.substr(equals + 1));
		if (key == "Type")
			link = value == "Link";
		else if (key == "URL")
			url = value;
	}
	// Type may stand after URL, so the choice has to wait until all lines are read.
	return link && Clean(url) ? url : "";
}

DroppedValue ReadDroppedFile(const entry_ref& ref)
{
	DroppedValue result;
	BFile file(&ref, B_READ_ONLY);
	if (file.InitCheck() != B_OK)
		return result;
	char type[B_MIME_TYPE_LENGTH] = "";
	BNodeInfo(&file).GetType(type);
	std::string value;
	if (strcmp(type, "application/x-person") == 0) {
		if (ReadTextAttr(&file, "META:email", &value) == B_OK)
			result = {DropKind::kAttendee, value};
		return result;
	}
	if (strcmp(type, "application/x-vnd.Be-bookmark") == 0) {
		if (ReadTextAttr(&file, "META:url", &value) == B_OK)
			result = {DropKind::kLink, value};
		return result;
	}
	std::string name = ref.name != nullptr ? ref.name : "";
	std::string lowerType = type;
	for (char& c : lowerType)
		c = char(tolower(uint8(c)));
	// The name's ending counts only for a file without a type: "a.vcf" typed as text/plain gives
	// nothing. Types are compared in lower case because MIME types ignore case.
	bool vcard = lowerType == "text/vcard" || lowerType == "text/x-vcard"
		|| (type[0] == '\0' && EndsWith(name, ".vcf"));
	bool desktop = lowerType == "application/x-desktop"
		|| (type[0] == '\0' && EndsWith(name, ".desktop"));
	std::string text;
	if ((!vcard && !desktop) || !ReadBody(&file, &text))
		return result;
	if (vcard) {
		value = VCardEmail(text);
		if (!value.empty())
			result = {DropKind::kAttendee, value};
	} else {
		value = DesktopLinkUrl(text);
		if (!value.empty())
			result = {DropKind::kLink, value};
	}
	return result;
}
