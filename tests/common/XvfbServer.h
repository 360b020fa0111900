#ifndef ORV_TEST_XVFB_SERVER_H
#define ORV_TEST_XVFB_SERVER_H

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// A program started without a shell, its output discarded, and an X server of its own for
// the tests and benchmarks that need a real display.
namespace orv_test {

inline std::string FindProgram(const char* name)
{
	for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"}) {
		std::string candidate = std::string(dir) + "/" + name;
		if (access(candidate.c_str(), X_OK) == 0)
			return candidate;
	}
	return "";
}

// The program's process id, or -1.
inline pid_t SpawnQuiet(std::vector<std::string> args)
{
	std::vector<char*> argv;
	for (std::string& arg : args)
		argv.push_back(arg.data());
	argv.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
	posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
	pid_t pid = -1;
	if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
		pid = -1;
	posix_spawn_file_actions_destroy(&actions);
	return pid;
}

// An Xvfb on a display number nobody holds, from `first` on; ended with the object.
class XvfbServer {
public:
	explicit XvfbServer(int first)
	{
		std::string xvfb = FindProgram("Xvfb");
		if (xvfb.empty())
			return;
		int number = 0;
		for (int candidate = first + getpid() % 100; candidate < first + 400; candidate++) {
			std::string lock = "/tmp/.X" + std::to_string(candidate) + "-lock";
			std::string socket = "/tmp/.X11-unix/X" + std::to_string(candidate);
			if (access(lock.c_str(), F_OK) != 0 && access(socket.c_str(), F_OK) != 0) {
				number = candidate;
				break;
			}
		}
		if (number == 0)
			return;
		std::string display = ":" + std::to_string(number);
		fPid = SpawnQuiet({xvfb, display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
		std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
		auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
		while (fPid > 0 && access(socket.c_str(), F_OK) != 0
			&& std::chrono::steady_clock::now() < deadline)
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		if (fPid > 0 && access(socket.c_str(), F_OK) == 0)
			fDisplay = display;
	}

	~XvfbServer()
	{
		if (fPid > 0) {
			kill(fPid, SIGTERM);
			waitpid(fPid, nullptr, 0);
		}
	}

	// ":<number>", or "" when no server could be started.
	const std::string& Display() const { return fDisplay; }

	XvfbServer(const XvfbServer&) = delete;
	XvfbServer& operator=(const XvfbServer&) = delete;

private:
	pid_t fPid = -1;
	std::string fDisplay;
};

}  // namespace orv_test

#endif
