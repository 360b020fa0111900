#ifndef ORV_DISPLAY_SERVER_H
#define ORV_DISPLAY_SERVER_H

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

// A private X server (Xvfb) for the tests that go through the real display, and the
// programs they start. Real time, bounded: the server runs outside the layer's clock.
namespace orv_test {

using DisplayClock = std::chrono::steady_clock;

// The program's path on PATH, "" when it is not installed.
inline std::string FindProgram(const char* name)
{
	const char* path = getenv("PATH");
	std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
	size_t start = 0;
	while (start <= dirs.size()) {
		size_t end = dirs.find(':', start);
		if (end == std::string::npos)
			end = dirs.size();
		std::string candidate = dirs.substr(start, end - start) + "/" + name;
		if (access(candidate.c_str(), X_OK) == 0)
			return candidate;
		start = end + 1;
	}
	return "";
}

// Starts a program with the environment minus DISPLAY plus `extraEnv` (which replaces what
// it names); its standard output
// goes to a pipe when `stdoutPipe` is given, otherwise nowhere.
inline pid_t SpawnProgram(const std::vector<std::string>& args,
	const std::vector<std::string>& extraEnv, int* stdoutPipe)
{
	std::vector<char*> argv;
	for (const std::string& arg : args)
		argv.push_back(const_cast<char*>(arg.c_str()));
	argv.push_back(nullptr);
	std::vector<std::string> envStrings(extraEnv);
	auto overridden = [&extraEnv](const std::string& entry) {
		std::string name = entry.substr(0, entry.find('=') + 1);
		for (const std::string& extra : extraEnv) {
			if (extra.rfind(name, 0) == 0)
				return true;
		}
		return false;
	};
	for (char** e = environ; *e != nullptr; e++) {
		std::string entry = *e;
		if (entry.rfind("DISPLAY=", 0) != 0 && !overridden(entry))
			envStrings.push_back(entry);
	}
	std::vector<char*> envp;
	for (std::string& entry : envStrings)
		envp.push_back(entry.data());
	envp.push_back(nullptr);

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	int fds[2] = {-1, -1};
	if (stdoutPipe != nullptr && pipe(fds) == 0) {
		posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
		posix_spawn_file_actions_addclose(&actions, fds[0]);
	} else {
		posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
	}
	posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
	pid_t pid = -1;
	if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
		pid = -1;
	posix_spawn_file_actions_destroy(&actions);
	if (fds[1] >= 0)
		close(fds[1]);
	if (stdoutPipe != nullptr)
		*stdoutPipe = fds[0];
	return pid;
}

// Reads one line from `fd` within the deadline.
inline bool ReadLineBefore(int fd, std::string* line, DisplayClock::time_point deadline)
{
	line->clear();
	while (DisplayClock::now() < deadline) {
		int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
			deadline - DisplayClock::now()).count());
		pollfd pfd = {fd, POLLIN, 0};
		if (poll(&pfd, 1, std::max(1, left)) <= 0)
			continue;
		char c;
		ssize_t got = read(fd, &c, 1);
		if (got <= 0)
			return false;
		if (c == '\n')
			return true;
		*line += c;
	}
	return false;
}

inline bool WaitExitBefore(pid_t pid, int* status, DisplayClock::time_point deadline)
{
	while (DisplayClock::now() < deadline) {
		if (waitpid(pid, status, WNOHANG) == pid)
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return false;
}

// An Xvfb server on a display number no other server holds, ended with the object.
class DisplayServer {
public:
	DisplayServer() = default;
	DisplayServer(const DisplayServer&) = delete;
	DisplayServer& operator=(const DisplayServer&) = delete;

	~DisplayServer()
	{
		if (fServer > 0 && !fLeftToLastClient) {
			kill(fServer, SIGTERM);
			waitpid(fServer, nullptr, 0);
		}
	}

	// False when Xvfb is missing or did not come up within 20 seconds. With
	// `endsWithLastClient` the server ends by itself once its last client has gone.
	bool Start(int firstNumber, const char* screen = "1024x768x24",
		bool endsWithLastClient = false)
	{
		std::string xvfb = FindProgram("Xvfb");
		if (xvfb.empty())
			return false;
		int number = 0;
		for (int candidate = firstNumber + getpid() % 100; candidate < firstNumber + 400;
				candidate++) {
			std::string lock = "/tmp/.X" + std::to_string(candidate) + "-lock";
			std::string socket = "/tmp/.X11-unix/X" + std::to_string(candidate);
			if (access(lock.c_str(), F_OK) != 0 && access(socket.c_str(), F_OK) != 0) {
				number = candidate;
				break;
			}
		}
		if (number == 0)
			return false;
		fName = ":" + std::to_string(number);
		std::vector<std::string> arguments = {xvfb, fName, "-screen", "0", screen, "-nolisten",
			"tcp"};
		if (endsWithLastClient)
			arguments.push_back("-terminate");
		fServer = SpawnProgram(arguments, {}, nullptr);
		if (fServer <= 0)
			return false;
		std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
		auto deadline = DisplayClock::now() + std::chrono::seconds(20);
		while (access(socket.c_str(), F_OK) != 0 && DisplayClock::now() < deadline)
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		return access(socket.c_str(), F_OK) == 0;
	}

	// A server started to end with its last client is not ended with the object: a
	// connection the process keeps until exit (the layer's own) then closes whole first.
	void LeaveToLastClient() { fLeftToLastClient = true; }

	// ":N", the value of DISPLAY for the programs.
	const std::string& Name() const { return fName; }
	std::string Environment() const { return "DISPLAY=" + fName; }

private:
	pid_t fServer = -1;
	bool fLeftToLastClient = false;
	std::string fName;
};

}  // namespace orv_test

#endif
