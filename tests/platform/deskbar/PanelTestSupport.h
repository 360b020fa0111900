#ifndef ORV_TEST_PANEL_TEST_SUPPORT_H
#define ORV_TEST_PANEL_TEST_SUPPORT_H

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "BootNamespace.h"
#include "LayerTesting.h"
#include "OS.h"
#include "Deskbar.h"
#include "DeskbarProtocol.h"
#include "Message.h"
#include "Messenger.h"
#include "MimeType.h"
#include "Polling.h"
#include "TestEnv.h"

extern char** environ;

// Starting the panel and the programs it hosts from tests, and driving its clock.
namespace panel_test {

inline std::string Program(const char* name)
{
	return orv_test::BinaryDir() + "/bin/" + name;
}

using orv_test::WaitFor;

// The X display children are shown on; "" (the default) keeps them headless.
inline std::string& ChildDisplay()
{
	static std::string display;
	return display;
}

inline std::string ReadText(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

// A child process, headless unless ChildDisplay() names a display, with its output in files of the hermetic root; ended (and
// waited for) when the object goes.
class Child {
public:
	Child(const std::string& executable, const std::vector<std::string>& arguments = {})
	{
		static int sRun = 0;
		std::string base = orv_test::BootRoot() + "/child-" + std::to_string(++sRun);
		fOut = base + ".out";
		fErr = base + ".err";
		std::vector<std::string> all = {executable};
		all.insert(all.end(), arguments.begin(), arguments.end());
		std::vector<char*> argv;
		for (std::string& argument : all)
			argv.push_back(argument.data());
		argv.push_back(nullptr);
		if (ChildDisplay().empty()) {
			setenv("ORVANE_HEADLESS", "1", 1);
		} else {
			unsetenv("ORVANE_HEADLESS");
			setenv("DISPLAY", ChildDisplay().c_str(), 1);
		}
		// The child's clock starts fixed where the test's stands.
		if (layer::ClockIsFixed())
			setenv("ORVANE_CLOCK", std::to_string(real_time_clock()).c_str(), 1);
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
		posix_spawn_file_actions_addopen(&actions, 1, fOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
			0644);
		posix_spawn_file_actions_addopen(&actions, 2, fErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
			0644);
		if (posix_spawn(&fPid, executable.c_str(), &actions, nullptr, argv.data(), environ) != 0)
			fPid = -1;
		posix_spawn_file_actions_destroy(&actions);
	}

	~Child() { Stop(); }

	Child(const Child&) = delete;
	Child& operator=(const Child&) = delete;

	bool Started() const { return fPid > 0; }
	pid_t Pid() const { return fPid; }

	// Waits for the end; the exit status, or 128 + signal.
	int Wait(int seconds = 60)
	{
		if (fPid <= 0)
			return fStatus;
		auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
		int status = 0;
		for (;;) {
			pid_t done = waitpid(fPid, &status, WNOHANG);
			if (done == fPid)
				break;
			if (done < 0 && errno != EINTR)
				return -1;
			if (std::chrono::steady_clock::now() > limit)
				return -1;
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		fPid = -1;
		fStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
		return fStatus;
	}

	bool Running()
	{
		if (fPid <= 0)
			return false;
		int status = 0;
		if (waitpid(fPid, &status, WNOHANG) == fPid) {
			fPid = -1;
			fStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
			return false;
		}
		return true;
	}

	// Asks the program to quit, then ends it.
	void Stop(const char* signature = nullptr)
	{
		if (fPid <= 0)
			return;
		if (signature != nullptr) {
			BMessenger(signature, team_id(fPid)).SendMessage(B_QUIT_REQUESTED);
			if (Wait(20) >= 0)
				return;
		}
		kill(fPid, SIGTERM);
		if (Wait(10) < 0) {
			kill(fPid, SIGKILL);
			Wait(10);
		}
	}

	std::string Output() const { return ReadText(fOut); }
	std::string Errors() const { return ReadText(fErr); }

private:
	pid_t fPid = -1;
	int fStatus = -1;
	std::string fOut;
	std::string fErr;
};

// The panel, started and waited for until it answers.
class Panel : public Child {
public:
	Panel() : Child(Program("Deskbar"))
	{
		fReady = WaitFor([] { return BDeskbar().IsRunning(); }, 30);
	}
	~Panel() { Stop(deskbar::kPanelSignature); }

	bool Ready() const { return fReady; }

private:
	bool fReady = false;
};

inline status_t AskPanel(BMessage* request, BMessage* reply)
{
	BMessenger panel(deskbar::kPanelSignature);
	status_t status = panel.SendMessage(request, reply, 5000000, 60000000);
	if (status == B_OK)
		status = reply->GetInt32("error", B_ERROR);
	return status;
}

// Moves the panel's clock on; each whole second's pulse has been handled on return.
inline status_t AdvancePanelClock(bigtime_t usecs)
{
	BMessage request(deskbar::kAdvanceClock), reply;
	request.AddInt64("usecs", usecs);
	return AskPanel(&request, &reply);
}

// Posts a message to a replicant of the panel, as its menu would.
inline status_t PostToItem(const char* name, const BMessage& message)
{
	BMessage request(deskbar::kItemMessage), reply;
	request.AddString("name", name);
	request.AddMessage("message", &message);
	return AskPanel(&request, &reply);
}

inline status_t WritePanelPNG(const std::string& path)
{
	BMessage request(deskbar::kWriteImage), reply;
	request.AddString("path", path.c_str());
	return AskPanel(&request, &reply);
}

inline rgb_color PanelPixel(int32 x, int32 y)
{
	BMessage request(deskbar::kItemPixel), reply;
	request.AddInt32("x", x);
	request.AddInt32("y", y);
	rgb_color color = {0, 0, 0, 0};
	if (AskPanel(&request, &reply) == B_OK) {
		int32 value = reply.GetInt32("color", 0);
		color = {uint8(value >> 16), uint8(value >> 8), uint8(value), 255};
	}
	return color;
}

// Copies a built program to a /boot path and registers it under a signature.
inline status_t InstallProgram(const char* binary, const char* signature,
	const char* platformPath)
{
	std::string host = layer::HostPath(platformPath);
	std::error_code error;
	std::filesystem::create_directories(std::filesystem::path(host).parent_path(), error);
	std::filesystem::copy_file(Program(binary), host,
		std::filesystem::copy_options::overwrite_existing, error);
	if (error)
		return B_ERROR;
	return layer::RegisterApplication(signature, platformPath);
}

}  // namespace panel_test

#endif
