// reindex: rebuilds the boot volume's index from a walk of its files.
#include <cstdio>
#include <cstring>

#include "AttrToolSupport.h"
#include "fs_index.h"
#include "fs_info.h"

// Takes at most one folder; usage and help both exit with 2.
int main(int argc, char** argv)
{
	if (argc > 2 || (argc == 2 && (strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0))) {
		fprintf(stderr, "usage: reindex [<folder>]\n"
			"  walks the folder (the whole boot volume when none is given)\n");
		return 2;
	}
	// A null folder stands for the whole volume and is passed on as such; the error message below
	// then has to name /boot itself.
	const char* folder = argc == 2 ? argv[1] : nullptr;
	int64 files = 0;
	status_t status = layer::RebuildIndex(dev_for_path("/boot"), folder, &files);
	if (status != B_OK) {
		attrtools::Fail("reindex", folder != nullptr ? folder : "/boot", status);
		return 1;
	}
	// The count was filled in by the rebuild and is printed after success alone.
	printf("%lld entries indexed\n", (long long)files);
	return 0;
}
