// The type of a file that has none, from its first line or its extension.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "Entry.h"
#include "File.h"
#include "Message.h"
#include "Mime.h"
#include "MimeType.h"
#include "Node.h"
#include "NodeInfo.h"

namespace {

// `firstLine` must be in upper case, because TypeByContent compares it with upper-cased text.
struct ContentRule {
	const char* firstLine;
	const char* type;
};

// Texts that say what they are in their first line, whatever their name.
const ContentRule kContentRules[] = {
	{"BEGIN:VCALENDAR", "text/calendar"},
	{"BEGIN:VCARD", "text/x-vcard"},
};

std::string Lower(std::string text)
{
	for (char& c : text)
		c = char(tolower(static_cast<unsigned char>(c)));
	return text;
}

// Looks at no more than the first 255 bytes. An empty result means no rule matched, or the file
// was empty or could not be read.
std::string TypeByContent(BFile* file)
{
	char head[256];
	ssize_t got = file->ReadAt(0, head, sizeof(head) - 1);
	if (got <= 0)
		return "";
	std::string text(head, size_t(got));
	size_t start = 0;
	if (text.compare(0, 3, "\xef\xbb\xbf") == 0)
		start = 3;  // a UTF-8 byte order mark
	// Blank lines and spaces before the first text are skipped, so they do not hide a match.
	while (start < text.size() && isspace(static_cast<unsigned char>(text[start])))
		start++;
	std::string upper = text.substr(start);
	for (char& c : upper)
		c = char(toupper(static_cast<unsigned char>(c)));
	for (const ContentRule& rule : kContentRules) {
		// Only the start has to match: "begin:vcard" and whatever follows it gives text/x-vcard.
		if (upper.compare(0, strlen(rule.firstLine), rule.firstLine) == 0)
			return rule.type;
	}
	return "";
}

std::string TypeByExtension(const char* leaf)
{
	// The last dot counts, so "a.tar.gz" is looked up as "gz". A name whose only dot comes first,
	// or that ends in a dot, has no extension.
	const char* dot = strrchr(leaf, '.');
	if (dot == nullptr || dot == leaf || dot[1] == '\0')
		return "";
	std::string extension = Lower(dot + 1);
	BMessage types;
	if (BMimeType::GetInstalledTypes(&types) != B_OK)
		return "";
	// In the order of their names, whatever order the database keeps them in.
	std::vector<std::string> names;
	const char* type;
	for (int32 i = 0; types.FindString("types", i, &type) == B_OK; i++)
		names.emplace_back(type);
	// When several types list the same extension, the first by name wins, so the sort makes the
	// answer repeatable.
	std::sort(names.begin(), names.end(),
		[](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
	for (const std::string& candidateName : names) {
		BMimeType candidate(candidateName.c_str());
		BMessage extensions;
		if (candidate.GetFileExtensions(&extensions) != B_OK)
			continue;
		const char* listed;
		for (int32 j = 0; extensions.FindString("extensions", j, &listed) == B_OK; j++) {
			// Listed extensions may have a leading dot and any case: ".TXT" and "txt" both match
			// "txt".
			std::string name = Lower(listed);
			if (!name.empty() && name[0] == '.')
				name.erase(0, 1);
			if (name == extension)
				return candidateName;
		}
	}
	return "";
}

}  // namespace

// Returns B_OK without changing anything for an entry that is not a file, for a file that has a
// type when `force` is 0, and when no type is found.
status_t update_mime_info(const char* path, int, int, int force)
{
	if (path == nullptr)
		return B_BAD_VALUE;
	// The second argument follows a symbolic link, so the link's target gets the type.
	BEntry entry(path, true);
	if (!entry.Exists())
		return B_ENTRY_NOT_FOUND;
	if (!entry.IsFile())
		return B_OK;
	BFile file(&entry, B_READ_ONLY);
	status_t status = file.InitCheck();
	if (status != B_OK)
		return status;
	BNodeInfo info(&file);
	char current[B_MIME_TYPE_LENGTH] = "";
	if (!force && info.GetType(current) == B_OK && current[0] != '\0')
		return B_OK;
	// Content goes before the name: a calendar saved as "a.txt" still becomes text/calendar.
	std::string type = TypeByContent(&file);
	if (type.empty()) {
		char leaf[B_FILE_NAME_LENGTH] = "";
		entry.GetName(leaf);
		type = TypeByExtension(leaf);
	}
	if (type.empty())
		return B_OK;
	return info.SetType(type.c_str());
}
