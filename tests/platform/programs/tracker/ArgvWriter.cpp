// A tiny application for tests: writes its arguments, one per line, to the file named by
// ORV_ARGV_OUT (with the program's own name appended when ORV_ARGV_BY_NAME is set).
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
	const char* out = getenv("ORV_ARGV_OUT");
	if (out == nullptr)
		return 1;
	std::string path = out;
	if (getenv("ORV_ARGV_BY_NAME") != nullptr) {
		std::string self = argv[0];
		path += "." + self.substr(self.rfind('/') + 1);
	}
	std::string part = path + ".part";
	FILE* file = fopen(part.c_str(), "w");
	if (file == nullptr)
		return 1;
	for (int i = 0; i < argc; i++)
		fprintf(file, "%s\n", argv[i]);
	fclose(file);
	return rename(part.c_str(), path.c_str()) == 0 ? 0 : 1;
}
