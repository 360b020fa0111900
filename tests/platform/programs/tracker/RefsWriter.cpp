// A tiny application of the layer for tests: writes the arguments and the refs it receives
// before ReadyToRun to the file named by ORV_ARGV_OUT, then quits.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Application.h"
#include "Message.h"

namespace {

class RefsWriter : public BApplication {
public:
	RefsWriter() : BApplication("application/x-vnd.Test-RefsWriter") {}

	void ArgvReceived(int32 argc, char** argv) override
	{
		for (int32 i = 1; i < argc; i++)
			fLines += std::string("argv ") + argv[i] + "\n";
	}

	void RefsReceived(BMessage* message) override
	{
		entry_ref ref;
		for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++)
			fLines += std::string("ref ") + ref.Path() + "\n";
	}

	void ReadyToRun() override
	{
		const char* out = getenv("ORV_ARGV_OUT");
		if (out != nullptr) {
			std::string part = std::string(out) + ".part";
			if (FILE* file = fopen(part.c_str(), "w")) {
				fputs(fLines.c_str(), file);
				fclose(file);
				rename(part.c_str(), out);
			}
		}
		Quit();
	}

private:
	std::string fLines;
};

}  // namespace

int main()
{
	RefsWriter app;
	app.Run();
	return 0;
}
