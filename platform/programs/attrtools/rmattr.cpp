// rmattr: removes one attribute from files.
#include <cstdio>
#include <string>

#include "AttrToolSupport.h"
#include "Node.h"

// Each file is tried even after an earlier one failed; the exit code is 1 if one or more failed.
int main(int argc, char** argv)
{
	if (argc < 3) {
		fprintf(stderr, "usage: rmattr <attribute> <file>...\n");
		return 2;
	}
	int result = 0;
	for (int i = 2; i < argc; i++) {
		BNode node(argv[i]);
		status_t status = node.InitCheck();
		if (status == B_OK)
			status = node.RemoveAttr(argv[1]);
		// A usable node means it is the attribute that is missing, not the file. That still counts
		// as a failure.
		if (status == B_ENTRY_NOT_FOUND && node.InitCheck() == B_OK) {
			fprintf(stderr, "rmattr: %s: no attribute %s\n", argv[i], argv[1]);
			result = 1;
		} else if (status != B_OK) {
			attrtools::Fail("rmattr", std::string(argv[i]) + ": " + argv[1], status);
			result = 1;
		}
	}
	return result;
}
