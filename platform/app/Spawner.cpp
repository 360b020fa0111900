/*
 * Starts child programs and collects them in the background once they end. Spawn checks the path,
 * builds the argument and environment arrays, calls posix_spawn and hands the new pid to _Watch,
 * which adds a pidfd to the list that the thread in _Run polls. That thread sleeps without a
 * timeout, so a change to the list or to fQuitting must be followed by _Wake. fChildren and fTeams
 * are parallel vectors under fLock: an index means the same child in both.
 */
#include "Spawner.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace layer {

namespace {

// Returns a descriptor that becomes readable when the process ends, which is what lets one poll
// wait for many children, or -1 with errno set.
int OpenPidFD(team_id team)
{
#ifdef SYS_pidfd_open
	return int(syscall(SYS_pidfd_open, pid_t(team), 0));
#else
	(void)team;
	errno = ENOSYS;
	return -1;
#endif
}

}  // namespace

Spawner::Spawner()
	: fWakeFD(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), fQuitting(false)
{
	fThread = std::thread([this] { _Run(); });
}

Spawner::~Spawner()
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		fQuitting = true;
	}
	_Wake();
	if (fThread.joinable())
		fThread.join();
	// The thread has been joined, so the list needs no lock here. Closing a pidfd does not touch
	// its process: children still running go on.
	for (int fd : fChildren)
		close(fd);
	if (fWakeFD >= 0)
		close(fWakeFD);
}

Spawner& Spawner::Default()
{
	static Spawner sSpawner;
	return sSpawner;
}

void Spawner::_Wake()
{
	uint64_t one = 1;
	if (fWakeFD >= 0 && write(fWakeFD, &one, sizeof(one)) < 0) {
		// A full counter wakes the thread just as well.
	}
}

void Spawner::_Watch(team_id team)
{
	int fd = OpenPidFD(team);
	if (fd < 0) {
		// Without pidfds the child is collected once it has ended, if it has.
		waitpid(team, nullptr, WNOHANG);
		return;
	}
	{
		std::lock_guard<std::mutex> guard(fLock);
		fChildren.push_back(fd);
		fTeams.push_back(team);
	}
	_Wake();
}

void Spawner::_Run()
{
	while (true) {
		// Each round polls a snapshot, so _Watch can take the lock while poll sleeps. The eventfd
		// has index 0, which puts the child of teams[0] at entries[1].
		std::vector<pollfd> entries;
		std::vector<team_id> teams;
		{
			std::lock_guard<std::mutex> guard(fLock);
			if (fQuitting)
				return;
			entries.push_back({fWakeFD, POLLIN, 0});
			for (size_t i = 0; i < fChildren.size(); i++) {
				entries.push_back({fChildren[i], POLLIN, 0});
				teams.push_back(fTeams[i]);
			}
		}
		if (poll(entries.data(), entries.size(), -1) < 0 && errno != EINTR)
			return;
		if (entries[0].revents != 0) {
			uint64_t count;
			// Reading resets the eventfd's counter; otherwise the next poll would return at once,
			// again and again.
			if (read(fWakeFD, &count, sizeof(count)) < 0) {
				// Nothing to drain.
			}
		}
		for (size_t i = 1; i < entries.size(); i++) {
			if (entries[i].revents == 0)
				continue;
			team_id team = teams[i - 1];
			// 0 means still running. A pid (just collected) and -1 (nothing left to wait for) both
			// drop the entry.
			if (waitpid(team, nullptr, WNOHANG) == 0)
				continue;
			std::lock_guard<std::mutex> guard(fLock);
			for (size_t j = 0; j < fChildren.size(); j++) {
				// Looked up by descriptor, since erasures earlier in this loop shift the indexes
				// of the snapshot.
				if (fChildren[j] == entries[i].fd) {
					close(fChildren[j]);
					fChildren.erase(fChildren.begin() + long(j));
					fTeams.erase(fTeams.begin() + long(j));
					break;
				}
			}
		}
	}
}

status_t Spawner::Spawn(const std::string& hostExecutable,
	const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
	team_id* team)
{
	if (hostExecutable.empty() || arguments.empty())
		return B_BAD_VALUE;
	if (access(hostExecutable.c_str(), X_OK) != 0)
		return errno == ENOENT ? B_LAUNCH_FAILED_APP_NOT_FOUND : B_LAUNCH_FAILED_EXECUTABLE;

	std::vector<char*> argv;
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(nullptr);

	std::vector<std::string> merged;
	// Inherited entries whose name the caller also sets are left out, so the child sees one value:
	// with "A=2" passed, an inherited "A=1" is dropped.
	for (char** entry = environ; entry != nullptr && *entry != nullptr; entry++) {
		std::string current = *entry;
		std::string name = current.substr(0, current.find('='));
		// Launch data is meant for one child only.
		bool replaced = name == "ORVANE_LAUNCH_MESSAGE";
		for (const std::string& added : environment) {
			if (added.substr(0, added.find('=')) == name)
				replaced = true;
		}
		if (!replaced)
			merged.push_back(current);
	}
	for (const std::string& added : environment)
		merged.push_back(added);
	// These pointers lead into the strings of `merged`, which must not change until posix_spawn
	// has returned.
	std::vector<char*> envp;
	for (const std::string& entry : merged)
		envp.push_back(const_cast<char*>(entry.c_str()));
	envp.push_back(nullptr);

	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	// A fresh process group: the child outlives a terminal signal meant for its launcher.
	posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
	posix_spawnattr_setpgroup(&attributes, 0);

	Spawner& spawner = Default();
	pid_t pid = -1;
	// posix_spawn returns the error number itself, so errno is not consulted below.
	int result = posix_spawn(&pid, hostExecutable.c_str(), nullptr, &attributes, argv.data(),
		envp.data());
	posix_spawnattr_destroy(&attributes);
	if (result != 0)
		return result == ENOENT ? B_LAUNCH_FAILED_APP_NOT_FOUND : B_LAUNCH_FAILED_EXECUTABLE;
	spawner._Watch(team_id(pid));
	if (team != nullptr)
		*team = team_id(pid);
	return B_OK;
}

}  // namespace layer
