// catattr: the value of one attribute of files.
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "AttrToolSupport.h"
#include "Node.h"

// Files are handled independently: a failure is reported, sets the exit code to 1 and the loop
// goes on. The type comes from the attribute itself, so the user does not have to give it.
int main(int argc, char** argv)
{
	int first = 1;
	bool raw = false;
	if (argc > 1 && strcmp(argv[1], "-r") == 0) {
		raw = true;
		first = 2;
	}
	if (argc - first < 2) {
		fprintf(stderr, "usage: catattr [-r] <attribute> <file>...\n"
			"  -r  write the value's bytes as they are\n");
		return 2;
	}
	const char* attr = argv[first];
	int result = 0;
	for (int i = first + 1; i < argc; i++) {
		BNode node(argv[i]);
		attr_info info;
		status_t status = node.InitCheck();
		if (status == B_OK)
			status = node.GetAttrInfo(attr, &info);
		// B_ENTRY_NOT_FOUND can mean a missing file or a missing attribute. A node that passes
		// InitCheck rules out the first, so the message can name the attribute.
		if (status != B_OK) {
			if (status == B_ENTRY_NOT_FOUND && node.InitCheck() == B_OK)
				fprintf(stderr, "catattr: %s: no attribute %s\n", argv[i], attr);
			else
				attrtools::Fail("catattr", std::string(argv[i]) + ": " + attr, status);
			result = 1;
			continue;
		}
		std::string value(size_t(info.size), '\0');
		ssize_t read = node.ReadAttr(attr, info.type, 0, value.data(), value.size());
		if (read < 0) {
			attrtools::Fail("catattr", std::string(argv[i]) + ": " + attr, status_t(read));
			result = 1;
			continue;
		}
		// The value may have become shorter since GetAttrInfo gave its size; trimming to the count
		// read keeps padding nulls out of the output.
		value.resize(size_t(read));
		if (raw) {
			fwrite(value.data(), 1, value.size(), stdout);
			// Exact bytes for a pipe; on a terminal the prompt starts on a line of its own.
			if (isatty(STDOUT_FILENO) && (value.empty() || value.back() != '\n'))
				putchar('\n');
		}
		else
			printf("%s : %s : %s\n", argv[i], attrtools::TypeName(info.type).c_str(),
				attrtools::FormatValue(info.type, value).c_str());
	}
	return result;
}
