// A stand-in program for tests: appends its arguments, one line each, to the host file
// named by ORV_ARGV_LOG.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
	const char* log = getenv("ORV_ARGV_LOG");
	if (log == nullptr)
		return 1;
	FILE* out = fopen(log, "a");
	if (out == nullptr)
		return 1;
	for (int i = 1; i < argc; i++)
		fprintf(out, "%s\n", argv[i]);
	fclose(out);
	return 0;
}
