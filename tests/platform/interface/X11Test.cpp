#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Bitmap.h"
#include "PNGImage.h"
#include "TestEnv.h"

extern char** environ;

namespace {

// Real time, bounded: the X server and the gallery run outside the layer's clock.
using Clock = std::chrono::steady_clock;

bool Executable(const std::string& path)
{
	return access(path.c_str(), X_OK) == 0;
}

std::string FindProgram(const char* name)
{
	const char* path = getenv("PATH");
	std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
	size_t start = 0;
	while (start <= dirs.size()) {
		size_t end = dirs.find(':', start);
		if (end == std::string::npos)
			end = dirs.size();
		std::string candidate = dirs.substr(start, end - start) + "/" + name;
		if (Executable(candidate))
			return candidate;
		start = end + 1;
	}
	return "";
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
	int* stdoutPipe)
{
	std::vector<char*> argv;
	for (const std::string& arg : args)
		argv.push_back(const_cast<char*>(arg.c_str()));
	argv.push_back(nullptr);
	std::vector<std::string> envStrings(extraEnv);
	for (char** e = environ; *e != nullptr; e++) {
		std::string entry = *e;
		if (entry.rfind("DISPLAY=", 0) != 0)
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
bool ReadLine(int fd, std::string* line, Clock::time_point deadline)
{
	line->clear();
	while (Clock::now() < deadline) {
		int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
			deadline - Clock::now()).count());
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

bool WaitExit(pid_t pid, int* status, Clock::time_point deadline)
{
	while (Clock::now() < deadline) {
		if (waitpid(pid, status, WNOHANG) == pid)
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return false;
}

class X11Test : public testing::Test {
protected:
	void TearDown() override
	{
		if (fGallery > 0) {
			kill(fGallery, SIGKILL);
			waitpid(fGallery, nullptr, 0);
		}
		if (fServer > 0) {
			kill(fServer, SIGTERM);
			waitpid(fServer, nullptr, 0);
		}
	}

	pid_t fServer = -1;
	pid_t fGallery = -1;
};

}  // namespace

TEST_F(X11Test, TheGalleryAnswersAClickThroughTheDisplay)
{
	std::string xvfb = FindProgram("Xvfb");
	if (xvfb.empty())
		GTEST_SKIP() << "no Xvfb installed";
	std::string xdotool = FindProgram("xdotool");
	if (xdotool.empty())
		GTEST_SKIP() << "no xdotool installed to click through the display";
	std::string gallery = orv_test::BinaryDir() + "/bin/ControlGallery";
	if (!Executable(gallery))
		GTEST_SKIP() << "the gallery is not built: " << gallery;

	// A display number no other server holds.
	int number = 0;
	for (int candidate = 90 + getpid() % 100; candidate < 400; candidate++) {
		std::string lock = "/tmp/.X" + std::to_string(candidate) + "-lock";
		std::string socket = "/tmp/.X11-unix/X" + std::to_string(candidate);
		if (access(lock.c_str(), F_OK) != 0 && access(socket.c_str(), F_OK) != 0) {
			number = candidate;
			break;
		}
	}
	ASSERT_NE(number, 0);
	std::string display = ":" + std::to_string(number);
	fServer = Spawn({xvfb, display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {},
		nullptr);
	ASSERT_GT(fServer, 0);
	std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
	auto deadline = Clock::now() + std::chrono::seconds(20);
	while (access(socket.c_str(), F_OK) != 0 && Clock::now() < deadline)
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	ASSERT_EQ(access(socket.c_str(), F_OK), 0) << "Xvfb did not start";

	std::string shot = orv_test::BootRoot() + "/gallery-x11.png";
	int out = -1;
	fGallery = Spawn({gallery, "--report", "--shot", shot}, {"DISPLAY=" + display}, &out);
	ASSERT_GT(fGallery, 0);
	std::string line;
	ASSERT_TRUE(ReadLine(out, &line, Clock::now() + std::chrono::seconds(30)));
	int x = 0;
	int y = 0;
	ASSERT_EQ(sscanf(line.c_str(), "ready %d %d", &x, &y), 2) << line;

	pid_t click = Spawn({xdotool, "mousemove", std::to_string(x), std::to_string(y), "click",
		"1"}, {"DISPLAY=" + display}, nullptr);
	ASSERT_GT(click, 0);
	int status = 0;
	ASSERT_TRUE(WaitExit(click, &status, Clock::now() + std::chrono::seconds(20)));
	ASSERT_TRUE(ReadLine(out, &line, Clock::now() + std::chrono::seconds(20)));
	EXPECT_EQ(line, "pressed");
	ASSERT_TRUE(WaitExit(fGallery, &status, Clock::now() + std::chrono::seconds(20)));
	fGallery = -1;
	close(out);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

	status_t readStatus;
	std::unique_ptr<BBitmap> picture = layer::ReadPNG(shot.c_str(), &readStatus);
	ASSERT_NE(picture, nullptr);
	EXPECT_EQ(picture->Bounds().IntegerWidth() + 1, 600);
	EXPECT_EQ(picture->Bounds().IntegerHeight() + 1, 400);
}
