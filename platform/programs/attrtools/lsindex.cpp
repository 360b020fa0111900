// lsindex: the indexes of the boot volume.
#include <cstdio>
#include <cstring>

#include "AttrToolSupport.h"
#include "fs_index.h"
#include "fs_info.h"

// The sole option is -l; any other argument exits with 2. The device found for /boot serves both
// the listing and the type lookups.
int main(int argc, char** argv)
{
	bool verbose = argc == 2 && strcmp(argv[1], "-l") == 0;
	if (argc > 2 || (argc == 2 && !verbose)) {
		fprintf(stderr, "usage: lsindex [-l]\n  -l  with the type of each index\n");
		return 2;
	}
	dev_t boot = dev_for_path("/boot");
	DIR* dir = fs_open_index_dir(boot);
	// A null directory carries no status code, so a general I/O error is reported.
	if (dir == nullptr) {
		attrtools::Fail("lsindex", "boot volume", B_IO_ERROR);
		return 1;
	}
	while (struct dirent* entry = fs_read_index_dir(dir)) {
		index_info info;
		// When the type cannot be had, the index is still listed, by name alone.
		if (verbose && fs_stat_index(boot, entry->d_name, &info) == B_OK)
			printf("%-10s %s\n", attrtools::TypeName(info.type).c_str(), entry->d_name);
		else
			printf("%s\n", entry->d_name);
	}
	fs_close_index_dir(dir);
	return 0;
}
