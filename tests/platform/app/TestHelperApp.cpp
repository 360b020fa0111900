// A small application the roster tests start: it writes what it receives, one line each,
// to /boot/home/helper.log and answers 'ECHO' with the message itself.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "AppDefs.h"
#include "Application.h"
#include "BootNamespace.h"
#include "Message.h"
#include "Roster.h"

#ifdef HELPER_SINGLE_LAUNCH
// Set at build time, so the same source can be built with or without the single-launch behaviour.
const uint32 layer::kApplicationFlags = B_SINGLE_LAUNCH;
#endif

namespace {

void Log(const std::string& line)
{
	std::string path = layer::HostPath("/boot/home/helper.log");
	// Several helper processes may share this log. Appending puts each line at the current end of
	// the file, where a plain write could overwrite another process's line.
	int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
	if (fd < 0)
		return;
	// The process id comes first so a reader can tell instances apart: process 412 logging "ready"
	// gives "412 ready". The line is built whole and handed over in one write, newline included.
	std::string text = std::to_string(getpid()) + " " + line + "\n";
	if (write(fd, text.data(), text.size()) < 0) {
		// Nothing to do: the test sees the line missing.
	}
	close(fd);
}

class HelperApp : public BApplication {
public:
	explicit HelperApp(const char* signature) : BApplication(signature) {}

	void ArgvReceived(int32 argc, char** argv) override
	{
		std::string line = "argv";
		// Skips argv[0], so a start without arguments logs just "argv".
		for (int32 i = 1; i < argc; i++)
			line += std::string(" ") + argv[i];
		Log(line);
	}

	void RefsReceived(BMessage* message) override
	{
		std::string line = "refs";
		entry_ref ref;
		// Asks for index 0, 1, 2 and so on until FindRef fails, which ends the loop. A message
		// without refs logs "refs" alone.
		for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++)
			line += std::string(" ") + ref.Path();
		Log(line);
	}

	void ReadyToRun() override { Log("ready"); }
	void AboutRequested() override { Log("about"); }

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case 'ECHO': {
				// The copy keeps the 'ECHO' code and the fields, so the asker can compare them
				// with what it sent.
				BMessage reply(*message);
				message->SendReply(&reply);
				break;
			}
			case 'BCST':
				Log("broadcast " + std::string(message->GetString("text", "")));
				break;
			case B_SILENT_RELAUNCH:
				Log("relaunch");
				break;
			case 'INIT':
				Log("initial " + std::string(message->GetString("text", "")));
				break;
			default:
				BApplication::MessageReceived(message);
				break;
		}
	}

	bool QuitRequested() override
	{
		Log("quit");
		return true;
	}
};

}  // namespace

int main()
{
	HelperApp app(HELPER_SIGNATURE);
	app.Run();
	return 0;
}
