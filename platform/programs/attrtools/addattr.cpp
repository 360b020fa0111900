// addattr: writes one attribute, replacing its value, on files.
#include <cstdio>
#include <cstring>
#include <string>

#include "AttrToolSupport.h"
#include "Node.h"

namespace {

// Returns the exit code for wrong usage, so that callers can print and leave in one statement.
int Usage()
{
	fprintf(stderr, "usage: addattr [-t <type>] <attribute> <value> <file>...\n"
		"  types: string (default), mime, int8, int16, int32, int64, uint8 .. uint64,\n"
		"         bool, time, float, double, or a four-letter code (value in hex)\n");
	return 2;
}

}  // namespace

// The value is encoded once, before a file is opened, so a bad type or value exits with 2 and
// changes nothing. After that each file is tried on its own, and one failure makes the exit code 1
// without stopping the rest.
int main(int argc, char** argv)
{
	int first = 1;
	type_code type = B_STRING_TYPE;
	if (argc > 1 && strcmp(argv[1], "-t") == 0) {
		if (argc < 3)
			return Usage();
		if (!attrtools::ParseTypeName(argv[2], &type)) {
			fprintf(stderr, "addattr: unknown type '%s'\n", argv[2]);
			return 2;
		}
		first = 3;
	}
	// Attribute, value and at least one file must remain after the optional type.
	if (argc - first < 3)
		return Usage();
	const char* attr = argv[first];
	std::string bytes;
	if (!attrtools::EncodeValue(type, argv[first + 1], &bytes)) {
		fprintf(stderr, "addattr: '%s' is no value of type %s; expected %s\n", argv[first + 1],
			attrtools::TypeName(type).c_str(), attrtools::ExpectedForm(type).c_str());
		return 2;
	}
	int result = 0;
	for (int i = first + 2; i < argc; i++) {
		BNode node(argv[i]);
		status_t status = node.InitCheck();
		if (status == B_OK) {
			// A result below zero is a status code; other results are byte counts and must not be
			// compared with B_OK.
			ssize_t written = node.WriteAttr(attr, type, 0, bytes.data(), bytes.size());
			status = written < 0 ? status_t(written) : B_OK;
		}
		if (status != B_OK) {
			attrtools::Fail("addattr", std::string(argv[i]) + ": " + attr, status);
			result = 1;
		}
	}
	return result;
}
