#ifndef _STORAGE_HOST_ATTRIBUTES_H
#define _STORAGE_HOST_ATTRIBUTES_H

#include <string>
#include <vector>

#include "SupportDefs.h"

// Typed attributes as Linux user extended attributes: "user.<name>" holding the type code
// (4 bytes, most significant first, so 'CSTR' reads as the letters CSTR) and then the value's
// bytes exactly. Values written by other programs without the code (shorter than 4 bytes)
// read as B_RAW_TYPE.
class HostAttributes {
public:
	// B_OK, B_ENTRY_NOT_FOUND (no such attribute or file), B_UNSUPPORTED when the file
	// system keeps no user attributes, or another status.
	static status_t Get(const std::string& hostPath, const std::string& name, type_code* type,
		std::string* value);
	// Only the size and type.
	static status_t Stat(const std::string& hostPath, const std::string& name, type_code* type,
		off_t* size);
	static status_t Set(const std::string& hostPath, const std::string& name, type_code type,
		const void* data, size_t length);
	static status_t Remove(const std::string& hostPath, const std::string& name);
	static status_t List(const std::string& hostPath, std::vector<std::string>* names);

	static std::string Encode(type_code type, const void* data, size_t length);
	static void Decode(const char* raw, size_t length, type_code* type, std::string* value);

	// Status for an errno of an attribute call.
	static status_t FromErrno(int error);
};

#endif
