// bootpath: the host path of a platform path, or with -p the platform path of a host path.
#include <cstdio>
#include <cstring>
#include <string>

#include "BootNamespace.h"

int main(int argc, char** argv)
{
	bool reverse = argc == 3 && strcmp(argv[1], "-p") == 0;
	if ((argc != 2 && !reverse) || argv[argc - 1][0] != '/') {
		fprintf(stderr, "usage: bootpath <platform path>\n"
			"       bootpath -p <host path>\n"
			"  paths are absolute, such as /boot/home/events\n");
		return 2;
	}
	if (!reverse) {
		printf("%s\n", layer::HostPath(argv[1]).c_str());
		return 0;
	}
	std::string platform;
	if (!layer::PlatformPath(argv[2], &platform)) {
		fprintf(stderr, "bootpath: %s lies outside the /boot namespace\n", argv[2]);
		return 1;
	}
	printf("%s\n", platform.c_str());
	return 0;
}
