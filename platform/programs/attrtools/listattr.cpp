// listattr: the attributes of files with their types and sizes.
#include <cstdio>
#include <cstring>

#include "AttrToolSupport.h"
#include "Node.h"

// Asking for help exits with 0, while giving no file exits with 2, though both print the same
// usage line. A file that cannot be opened gives 1 and the next one is still listed.
int main(int argc, char** argv)
{
	if (argc < 2 || strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0) {
		fprintf(stderr, "usage: listattr <file>...\n");
		return argc < 2 ? 2 : 0;
	}
	int result = 0;
	for (int i = 1; i < argc; i++) {
		BNode node(argv[i]);
		if (node.InitCheck() != B_OK) {
			attrtools::Fail("listattr", argv[i], node.InitCheck());
			result = 1;
			continue;
		}
		// With a single file the heading is left out.
		if (argc > 2)
			printf("%s:\n", argv[i]);
		char name[B_ATTR_NAME_LENGTH];
		while (node.GetNextAttrName(name) == B_OK) {
			attr_info info;
			// An attribute without readable info, such as one removed since its name was returned,
			// is passed over and leaves the exit code alone.
			if (node.GetAttrInfo(name, &info) != B_OK)
				continue;
			printf("%-10s %8lld  %s\n", attrtools::TypeName(info.type).c_str(),
				(long long)info.size, name);
		}
	}
	return result;
}
