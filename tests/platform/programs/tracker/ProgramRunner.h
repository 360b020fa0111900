#ifndef ORV_TEST_PROGRAM_RUNNER_H
#define ORV_TEST_PROGRAM_RUNNER_H

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Polling.h"
#include "TestEnv.h"

extern char** environ;

// Running the platform's programs from tests, with stand-ins for the desktop's programs.
namespace program_test {

inline std::string ReadText(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

inline std::vector<std::string> ReadLines(const std::string& path)
{
	std::vector<std::string> lines;
	std::ifstream in(path);
	std::string line;
	while (std::getline(in, line))
		lines.push_back(line);
	return lines;
}

using orv_test::WaitFor;

inline std::string Program(const char* name)
{
	return orv_test::BinaryDir() + "/bin/" + name;
}

// A folder of stand-ins for the desktop's programs, and the whole PATH while it lives, so
// that no real desktop program is ever found. The stand-ins name their tools by full path.
class StandIns {
public:
	StandIns()
	{
		fFolder = orv_test::BootRoot() + "/standins";
		std::filesystem::create_directories(fFolder);
		const char* path = getenv("PATH");
		fOldPath = path != nullptr ? path : "";
		setenv("PATH", fFolder.c_str(), 1);
	}
	~StandIns() { setenv("PATH", fOldPath.c_str(), 1); }

	// A stand-in `name` that writes its arguments, one per line, to Output(name).
	void Add(const std::string& name)
	{
		std::string script = fFolder + "/" + name;
		std::string out = Output(name);
		std::ofstream file(script);
		file << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out
			<< ".part'\n/bin/mv '" << out << ".part' '" << out << "'\n";
		file.close();
		chmod(script.c_str(), 0755);
	}

	std::string Output(const std::string& name) const { return fFolder + "/" + name + ".args"; }

	// The arguments the stand-in got, once it has run.
	std::vector<std::string> ArgumentsOf(const std::string& name) const
	{
		std::string out = Output(name);
		if (!WaitFor([&] { return std::filesystem::exists(out); }))
			return {"<never ran>"};
		return ReadLines(out);
	}

	bool Ran(const std::string& name) const { return std::filesystem::exists(Output(name)); }

	const std::string& Folder() const { return fFolder; }

private:
	std::string fFolder;
	std::string fOldPath;
};

struct Result {
	int exitCode = -1;
	std::string output;
	std::string errors;
};

// Runs a program to its end (a test may wait for the program it drives).
inline Result RunProgram(const std::string& executable, const std::vector<std::string>& arguments)
{
	static std::atomic<int> sRun{0};
	std::string base = orv_test::BootRoot() + "/run-" + std::to_string(++sRun);
	std::string outPath = base + ".out", errPath = base + ".err";
	std::vector<std::string> all = {executable};
	all.insert(all.end(), arguments.begin(), arguments.end());
	std::vector<char*> argv;
	for (std::string& argument : all)
		argv.push_back(argument.data());
	argv.push_back(nullptr);
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	pid_t pid = -1;
	Result result;
	int error = posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	if (error != 0) {
		result.errors = "cannot start " + executable;
		return result;
	}
	int status = 0;
	while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
	}
	result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
	result.output = ReadText(outPath);
	result.errors = ReadText(errPath);
	return result;
}

}  // namespace program_test

#endif
