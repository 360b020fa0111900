/*
 * Registers an application's signature and executable in the MIME database, through a single
 * update keyed by the lower-case signature.
 */
#include "MimeType.h"

#include <cstring>

#include "MimeDatabase.h"

namespace layer {

status_t RegisterApplication(const char* signature, const char* executablePath,
	const char* shortDescription)
{
	if (!BMimeType::IsValid(signature) || strchr(signature, '/') == nullptr
		|| executablePath == nullptr || executablePath[0] != '/')
		return B_BAD_VALUE;
	if (shortDescription != nullptr && strnlen(shortDescription, B_MIME_TYPE_LENGTH) >= B_MIME_TYPE_LENGTH)
		return B_BAD_VALUE;
	std::string type = signature;
	std::string key = type;
	// Only the key is lowered; the entry keeps the given spelling. Application/X-Foo is stored
	// under application/x-foo.
	for (char& c : key) {
		if (c >= 'A' && c <= 'Z')
			c = char(c - 'A' + 'a');
	}
	std::string hint = executablePath;
	std::string description = shortDescription != nullptr ? shortDescription : "";
	// One update, so a concurrent reader sees the signature with its hint or not at all.
	return MimeDatabase::Update(key, type, [hint, type, description](MimeEntry& entry) {
		// The values are captured by copy, since inside a group this runs after the function has
		// returned.
		entry.appHint = hint;
		entry.preferredApp = type;
		// An empty description leaves the stored one.
		if (!description.empty())
			entry.shortDescription = description;
		return B_OK;
	});
}

}  // namespace layer
