#ifndef _ROSTER_H
#define _ROSTER_H

#include "EntryRef.h"
#include "Messenger.h"
#include "Mime.h"
#include "OS.h"
#include "SupportDefs.h"

class BList;
class BMessage;

typedef int32 port_id;

// Launch flags of an application (its executable's "BEOS:APP_FLAGS" attribute).
#define B_SINGLE_LAUNCH 0x0
#define B_MULTIPLE_LAUNCH 0x1
#define B_EXCLUSIVE_LAUNCH 0x2
#define B_LAUNCH_MASK 0x3
#define B_BACKGROUND_APP 0x4
#define B_ARGV_ONLY 0x8

struct app_info {
	app_info();
	~app_info();

	thread_id thread;
	team_id team;
	port_id port;
	uint32 flags;
	entry_ref ref;  // the executable
	char signature[B_MIME_TYPE_LENGTH];
};

// The running applications of the user, and launching them. Every program is started as a
// process of its own with its arguments as arguments, and never waited for.
class BRoster {
public:
	BRoster();
	~BRoster();

	bool IsRunning(const char* signature) const;
	bool IsRunning(entry_ref* executable) const;
	team_id TeamFor(const char* signature) const;
	team_id TeamFor(entry_ref* executable) const;
	void GetAppList(BList* teamIDs) const;
	void GetAppList(const char* signature, BList* teamIDs) const;
	status_t GetAppInfo(const char* signature, app_info* info) const;
	status_t GetAppInfo(entry_ref* executable, app_info* info) const;
	status_t GetRunningAppInfo(team_id team, app_info* info) const;
	status_t GetActiveAppInfo(app_info* info) const;

	// The executable for a signature or a file type (through its preferred application),
	// or for a file (its own preferred application, else its type's).
	status_t FindApp(const char* mimeType, entry_ref* app) const;
	status_t FindApp(entry_ref* ref, entry_ref* app) const;

	// Sends a copy to every running application of the user.
	status_t Broadcast(BMessage* message) const;
	status_t Broadcast(BMessage* message, BMessenger replyTo) const;

	status_t ActivateApp(team_id team) const;

	// `mimeType` is an application signature or a file type. A single-launch application
	// that runs already receives the message, arguments or refs instead, and the call
	// returns B_ALREADY_RUNNING with its team.
	status_t Launch(const char* mimeType, BMessage* initialMessage = nullptr,
		team_id* appTeam = nullptr) const;
	status_t Launch(const char* mimeType, BList* messageList,
		team_id* appTeam = nullptr) const;
	status_t Launch(const char* mimeType, int argc, const char* const* args,
		team_id* appTeam = nullptr) const;
	// An executable, or a document opened in its preferred application (B_REFS_RECEIVED).
	status_t Launch(const entry_ref* ref, const BMessage* initialMessage = nullptr,
		team_id* appTeam = nullptr) const;
	status_t Launch(const entry_ref* ref, int argc, const char* const* args,
		team_id* appTeam = nullptr) const;

	BRoster(const BRoster&) = delete;
	BRoster& operator=(const BRoster&) = delete;
};

extern const BRoster* be_roster;

#endif
