// mkindex: makes an attribute index on the boot volume.
#include <cstdio>
#include <cstring>

#include "AttrToolSupport.h"
#include "fs_index.h"
#include "fs_info.h"

// One attribute name must remain after the optional type, otherwise the usage is shown and the
// exit code is 2. The type is a string unless -t changes it.
int main(int argc, char** argv)
{
	int first = 1;
	type_code type = B_STRING_TYPE;
	if (argc > 2 && strcmp(argv[1], "-t") == 0) {
		if (!attrtools::ParseTypeName(argv[2], &type)) {
			fprintf(stderr, "mkindex: unknown type '%s'\n", argv[2]);
			return 2;
		}
		first = 3;
	}
	if (argc - first != 1) {
		fprintf(stderr, "usage: mkindex [-t <type>] <attribute>\n"
			"  types: string (default), int32, int64, time, float, double, ...\n");
		return 2;
	}
	status_t status = fs_create_index(dev_for_path("/boot"), argv[first], type, 0);
	// An index that is there already gets a note but exits with 0, so a script can repeat the
	// command without seeing a failure.
	if (status == B_FILE_EXISTS) {
		fprintf(stderr, "mkindex: index '%s' exists already\n", argv[first]);
		return 0;
	}
	if (status != B_OK) {
		attrtools::Fail("mkindex", argv[first], status);
		return 1;
	}
	return 0;
}
