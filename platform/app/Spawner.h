#ifndef ORV_APP_SPAWNER_H
#define ORV_APP_SPAWNER_H

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "OS.h"
#include "SupportDefs.h"

namespace layer {

// Starts programs with posix_spawn: arguments as arguments, no shell, no waiting. A thread
// of its own collects the ended children, so none is left a zombie.
class Spawner {
public:
	// `arguments` starts with argv[0]; `environment` entries ("NAME=value") are added to
	// (or replace) the process's own.
	static status_t Spawn(const std::string& hostExecutable,
		const std::vector<std::string>& arguments,
		const std::vector<std::string>& environment, team_id* team);

	~Spawner();
	Spawner(const Spawner&) = delete;
	Spawner& operator=(const Spawner&) = delete;

private:
	Spawner();
	static Spawner& Default();
	void _Watch(team_id team);
	void _Run();
	void _Wake();

	std::mutex fLock;
	std::vector<int> fChildren;  // pidfds
	std::vector<team_id> fTeams;
	int fWakeFD;
	bool fQuitting;
	std::thread fThread;
};

}  // namespace layer

#endif
