#ifndef ORV_APP_ROSTER_REGISTRY_H
#define ORV_APP_ROSTER_REGISTRY_H

#include <string>
#include <vector>

#include "OS.h"
#include "SupportDefs.h"

namespace layer {

// One running application as registered in the roster's folder.
struct AppRecord {
	team_id team = -1;
	uint64 startTime = 0;  // the process's start, so that a reused process id is not taken for it
	uint32 flags = 0;
	std::string signature;
	std::string executable;  // platform path
};

// The registrations of running applications: the host folder of /boot/var/run/roster holds
// <team>.app (the record) and <team>.sock (the application's socket) for each. A record
// whose process is gone is ignored and removed.
class RosterRegistry {
public:
	// The host folder, made (0700) when missing.
	static std::string Folder();
	static std::string SocketPath(team_id team);

	static status_t Register(const AppRecord& record);
	static void Unregister(team_id team);
	// Ended by SIGTERM or SIGINT, the process removes its record and socket first (unless
	// the program handles those signals itself). Unregister ends this.
	static void UnregisterOnSignals(team_id team);

	// The live registrations, oldest first; dead ones are cleaned on the way.
	static std::vector<AppRecord> Running();
	static bool FindTeam(team_id team, AppRecord* record);
	static bool FindSignature(const char* signature, AppRecord* record);

	// 0 when the process does not exist or has ended.
	static uint64 ProcessStartTime(team_id team);
	static bool IsAlive(const AppRecord& record);

	// Serialises "is it running? then register" between processes (an flock on the folder).
	class Guard {
	public:
		Guard();
		~Guard();
		Guard(const Guard&) = delete;
		Guard& operator=(const Guard&) = delete;

	private:
		int fFD;
	};

private:
	static bool _Read(const std::string& path, AppRecord* record);
};

}  // namespace layer

#endif
