#ifndef _MIME_ENTRY_H
#define _MIME_ENTRY_H

#include <map>
#include <string>
#include <vector>

#include "SupportDefs.h"

// One value of a column field: its type code and its bytes as a message would hold them.
struct MimeAttrValue {
	type_code type;
	std::string bytes;
};

// One field of the attribute-info message, with its values in order.
struct MimeAttrField {
	std::string name;
	std::vector<MimeAttrValue> values;
};

// The stored record of one type, and its text form on disk:
//   a first line "orvane-mime 1", then one "key<TAB>value..." line per property, values
//   with backslash escapes for backslash, tab, line feed and carriage return.
class MimeEntry {
public:
	std::string type;
	std::string shortDescription;
	std::string longDescription;
	std::string preferredApp;
	std::string appHint;
	std::vector<std::string> extensions;
	bool hasExtensions = false;
	std::vector<MimeAttrField> attrInfo;
	bool hasAttrInfo = false;
	std::map<int, std::string> iconBits;  // by icon size
	std::string vectorIcon;

	std::string Flatten() const;
	// False when the text is not an entry; unknown or damaged lines are skipped.
	bool Unflatten(const std::string& text);

	// Limits that keep a damaged or hostile entry from growing without bound.
	static constexpr size_t kMaxFileSize = 8 * 1024 * 1024;
	static constexpr size_t kMaxIconBytes = 1024 * 1024;
};

#endif
