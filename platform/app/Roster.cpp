/*
 * Finds, launches and messages applications by joining MIME type lookups with the records of
 * running processes. A launch first resolves a type or a file to a Target; DoLaunch then either
 * hands the arguments and messages to a running instance or spawns a new process. Queries read the
 * registry anew at each call, so an answer can be out of date as soon as it is returned. Targets
 * and records hold platform paths, which HostPath converts before the file system is asked about
 * them.
 */
#include "Roster.h"

#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AppDefs.h"
#include "BootNamespace.h"
#include "LaunchData.h"
#include "List.h"
#include "Message.h"
#include "MimeType.h"
#include "Node.h"
#include "NodeInfo.h"
#include "RosterRegistry.h"
#include "Spawner.h"

namespace {

BRoster sRoster;

// A record holds neither thread nor port, so the team id doubles as the thread id and the port is
// 0.
void FillInfo(const layer::AppRecord& record, app_info* info)
{
	info->thread = record.team;
	info->team = record.team;
	info->port = 0;
	info->flags = record.flags;
	info->ref = entry_ref();
	info->ref.SetPath(record.executable.c_str());
	// strncpy leaves no end mark when the source fills the space, so the last byte is set by hand;
	// a longer signature is cut.
	strncpy(info->signature, record.signature.c_str(), B_MIME_TYPE_LENGTH - 1);
	info->signature[B_MIME_TYPE_LENGTH - 1] = '\0';
}

// stat follows symbolic links, so a link to a regular file counts, while a folder or a dangling
// link does not.
bool IsFile(const std::string& hostPath)
{
	struct stat info;
	return stat(hostPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// What a launch resolved to: the executable, and the signature it runs under when known.
struct Target {
	std::string executable;  // platform path
	std::string signature;
};

// Looks at most two steps deep: the type's own application hint, then the hint of its preferred
// application. If text/plain has no hint but prefers application/x-edit, the target gets the path
// hinted for application/x-edit and that signature. The target is written on success only.
status_t ResolveType(const char* mimeType, Target* target)
{
	if (mimeType == nullptr || !BMimeType::IsValid(mimeType))
		return B_BAD_VALUE;
	BMimeType type(mimeType);
	entry_ref hint;
	if (type.GetAppHint(&hint) == B_OK && hint.Path()[0] != '\0') {
		// A hint to a missing file ends the search; the preferred application is not tried in its
		// place.
		if (!IsFile(layer::HostPath(hint.Path())))
			return B_LAUNCH_FAILED_APP_NOT_FOUND;
		target->executable = hint.Path();
		target->signature = mimeType;
		return B_OK;
	}
	char preferred[B_MIME_TYPE_LENGTH];
	// A type that prefers itself leads nowhere new, since its own hint was already found empty.
	// The error then depends on the first 12 characters, the length of "application/": a signature
	// lacks its program, another type lacks a preferred application.
	if (type.GetPreferredApp(preferred) != B_OK || preferred[0] == '\0'
		|| strcasecmp(preferred, mimeType) == 0)
		return strncasecmp(mimeType, "application/", 12) == 0
			? B_LAUNCH_FAILED_APP_NOT_FOUND : B_LAUNCH_FAILED_NO_PREFERRED_APP;
	BMimeType app(preferred);
	if (app.GetAppHint(&hint) != B_OK || hint.Path()[0] == '\0'
		|| !IsFile(layer::HostPath(hint.Path())))
		return B_LAUNCH_FAILED_APP_NOT_FOUND;
	target->executable = hint.Path();
	target->signature = preferred;
	return B_OK;
}

// A document opens in its own preferred application, else in its type's; an executable
// that is no document runs itself.
status_t ResolveRef(const entry_ref* ref, Target* target, bool* document)
{
	if (ref == nullptr || ref->Path()[0] == '\0')
		return B_BAD_VALUE;
	std::string host = layer::HostPath(ref->Path());
	if (!IsFile(host))
		return B_ENTRY_NOT_FOUND;
	*document = true;
	BNode node(ref);
	BNodeInfo info(&node);
	char signature[B_MIME_TYPE_LENGTH] = "";
	// A preferred application that cannot be resolved is passed over without an error, and the
	// file's type gets its turn.
	if (info.InitCheck() == B_OK && info.GetPreferredApp(signature) == B_OK
		&& signature[0] != '\0' && ResolveType(signature, target) == B_OK)
		return B_OK;
	// The type of executables is left out here, so that a program falls through to the check that
	// lets it run itself.
	char type[B_MIME_TYPE_LENGTH] = "";
	if (info.InitCheck() == B_OK && info.GetType(type) == B_OK && type[0] != '\0'
		&& strcasecmp(type, B_APP_MIME_TYPE) != 0) {
		status_t status = ResolveType(type, target);
		if (status == B_OK)
			return B_OK;
		// The type's error is final only for a file without execute permission. An executable
		// script whose type has no application goes on to run itself.
		if (access(host.c_str(), X_OK) != 0)
			return status;
	}
	if (access(host.c_str(), X_OK) == 0) {
		*document = false;
		// The signature is still empty here, because failed lookups leave the target alone.
		// DoLaunch therefore starts a new process without looking for a running one.
		target->executable = ref->Path();
		return B_OK;
	}
	return B_LAUNCH_FAILED_NO_PREFERRED_APP;
}

// Returns B_OK for a new process and B_ALREADY_RUNNING when a running instance took over the
// launch. Null and empty arguments are treated alike; appTeam may be null.
status_t DoLaunch(const Target& target, const std::vector<std::string>* arguments,
	const std::vector<BMessage>& messages, team_id* appTeam)
{
	std::string host = layer::HostPath(target.executable);
	std::vector<std::string> argv;
	argv.push_back(host);
	if (arguments != nullptr)
		argv.insert(argv.end(), arguments->begin(), arguments->end());

	if (!target.signature.empty()) {
		layer::AppRecord running;
		bool found;
		{
			// The guard ends with this block, so the lock is free again while messages are sent.
			layer::RosterRegistry::Guard guard;
			found = layer::RosterRegistry::FindSignature(target.signature.c_str(), &running);
		}
		// Just B_MULTIPLE_LAUNCH permits a second instance; with other launch flags the running
		// one is reused.
		if (found && (running.flags & B_LAUNCH_MASK) != B_MULTIPLE_LAUNCH) {
			BMessenger messenger(nullptr, running.team);
			status_t status = B_OK;
			if (arguments != nullptr && !arguments->empty()) {
				// The handed list starts with the host path, as the argv of a new process would.
				BMessage handed = layer::LaunchData::ArgvMessage(argv);
				status = messenger.SendMessage(&handed);
			}
			// After a failure the remaining messages are skipped and the first error is kept. Each
			// one is copied because SendMessage takes a pointer to a message it may change, and
			// the list is const.
			for (const BMessage& message : messages) {
				BMessage copy(message);
				if (status == B_OK)
					status = messenger.SendMessage(&copy);
			}
			// With nothing to hand over, the running instance is still told that it was launched
			// again.
			if ((arguments == nullptr || arguments->empty()) && messages.empty())
				status = messenger.SendMessage(B_SILENT_RELAUNCH);
			if (appTeam != nullptr)
				*appTeam = running.team;
			return status == B_OK ? B_ALREADY_RUNNING : status;
		}
	}

	std::vector<std::string> environment;
	std::string launchFile;
	// A new process has no connection yet, so its first messages go into a file whose path it gets
	// through an environment variable.
	if (!messages.empty()) {
		status_t status = layer::LaunchData::Write(messages, &launchFile);
		if (status != B_OK)
			return status;
		environment.push_back(std::string(layer::LaunchData::kVariable) + "=" + launchFile);
	}
	team_id team = -1;
	status_t status = layer::Spawner::Spawn(host, argv, environment, &team);
	if (status != B_OK) {
		// No process was started to read the file, so it is removed here.
		if (!launchFile.empty())
			unlink(launchFile.c_str());
		return status;
	}
	if (appTeam != nullptr)
		*appTeam = team;
	return B_OK;
}

// Null entries are dropped, so the result can be shorter than argc: {"a", null, "b"} with argc 3
// gives two arguments. A null array gives none.
std::vector<std::string> Arguments(int argc, const char* const* args)
{
	std::vector<std::string> arguments;
	for (int i = 0; args != nullptr && i < argc; i++) {
		if (args[i] != nullptr)
			arguments.push_back(args[i]);
	}
	return arguments;
}

}  // namespace

const BRoster* be_roster = &sRoster;

app_info::app_info()
	: thread(-1), team(-1), port(-1), flags(0)
{
	signature[0] = '\0';
}

app_info::~app_info() = default;

BRoster::BRoster() = default;
BRoster::~BRoster() = default;

bool BRoster::IsRunning(const char* signature) const
{
	// Error codes are negative, so they fail this test just as a missing application does.
	return TeamFor(signature) >= 0;
}

bool BRoster::IsRunning(entry_ref* executable) const
{
	return TeamFor(executable) >= 0;
}

// With several instances under one signature this gives the oldest, the first that FindSignature
// meets.
team_id BRoster::TeamFor(const char* signature) const
{
	layer::AppRecord record;
	if (!layer::RosterRegistry::FindSignature(signature, &record))
		return B_ERROR;
	return record.team;
}

team_id BRoster::TeamFor(entry_ref* executable) const
{
	if (executable == nullptr)
		return B_BAD_VALUE;
	for (const layer::AppRecord& record : layer::RosterRegistry::Running()) {
		// Compares the path text exactly, so another spelling of the same file or a link to it
		// does not match.
		if (record.executable == executable->Path())
			return record.team;
	}
	return B_ERROR;
}

void BRoster::GetAppList(BList* teamIDs) const
{
	GetAppList(nullptr, teamIDs);
}

// Adds to the list without emptying it first. A null signature selects every running application.
void BRoster::GetAppList(const char* signature, BList* teamIDs) const
{
	if (teamIDs == nullptr)
		return;
	for (const layer::AppRecord& record : layer::RosterRegistry::Running()) {
		// The id itself is stored as the pointer value, so the caller casts it back and has
		// nothing to free.
		if (signature == nullptr || strcasecmp(record.signature.c_str(), signature) == 0)
			teamIDs->AddItem(reinterpret_cast<void*>(intptr_t(record.team)));
	}
}

status_t BRoster::GetAppInfo(const char* signature, app_info* info) const
{
	if (signature == nullptr || info == nullptr)
		return B_BAD_VALUE;
	layer::AppRecord record;
	if (!layer::RosterRegistry::FindSignature(signature, &record))
		return B_ERROR;
	FillInfo(record, info);
	return B_OK;
}

status_t BRoster::GetAppInfo(entry_ref* executable, app_info* info) const
{
	if (executable == nullptr || info == nullptr)
		return B_BAD_VALUE;
	for (const layer::AppRecord& record : layer::RosterRegistry::Running()) {
		if (record.executable == executable->Path()) {
			FillInfo(record, info);
			return B_OK;
		}
	}
	return B_ERROR;
}

status_t BRoster::GetRunningAppInfo(team_id team, app_info* info) const
{
	if (info == nullptr)
		return B_BAD_VALUE;
	layer::AppRecord record;
	// An unknown team is a bad argument here, while the lookups by signature or executable answer
	// B_ERROR.
	if (!layer::RosterRegistry::FindTeam(team, &record))
		return B_BAD_VALUE;
	FillInfo(record, info);
	return B_OK;
}

status_t BRoster::GetActiveAppInfo(app_info*) const
{
	// The layer does not follow which application is in front.
	return B_ERROR;
}

status_t BRoster::FindApp(const char* mimeType, entry_ref* app) const
{
	if (mimeType == nullptr || app == nullptr)
		return B_BAD_VALUE;
	Target target;
	status_t status = ResolveType(mimeType, &target);
	if (status != B_OK)
		return status;
	*app = entry_ref();
	app->SetPath(target.executable.c_str());
	return B_OK;
}

status_t BRoster::FindApp(entry_ref* ref, entry_ref* app) const
{
	if (ref == nullptr || app == nullptr)
		return B_BAD_VALUE;
	Target target;
	bool document;
	status_t status = ResolveRef(ref, &target, &document);
	if (status != B_OK)
		return status;
	*app = entry_ref();
	app->SetPath(target.executable.c_str());
	return B_OK;
}

status_t BRoster::Broadcast(BMessage* message) const
{
	// A default-made messenger is not valid, which selects the branch without a reply target.
	return Broadcast(message, BMessenger());
}

status_t BRoster::Broadcast(BMessage* message, BMessenger replyTo) const
{
	if (message == nullptr)
		return B_BAD_VALUE;
	for (const layer::AppRecord& record : layer::RosterRegistry::Running()) {
		BMessenger messenger(nullptr, record.team);
		// One application that cannot take it does not keep it from the others.
		if (replyTo.IsValid())
			messenger.SendMessage(message, replyTo);
		else
			messenger.SendMessage(message, static_cast<BHandler*>(nullptr));
	}
	// Send results are not collected, so B_OK does not mean that each application got the message.
	return B_OK;
}

// Sends the application a notice that it is active; B_OK tells only that this message was sent.
status_t BRoster::ActivateApp(team_id team) const
{
	BMessenger messenger(nullptr, team);
	if (!messenger.IsValid())
		return B_BAD_VALUE;
	BMessage activated(B_APP_ACTIVATED);
	activated.AddBool("active", true);
	return messenger.SendMessage(&activated);
}

status_t BRoster::Launch(const char* mimeType, BMessage* initialMessage,
	team_id* appTeam) const
{
	Target target;
	status_t status = ResolveType(mimeType, &target);
	if (status != B_OK)
		return status;
	std::vector<BMessage> messages;
	if (initialMessage != nullptr)
		messages.push_back(*initialMessage);
	return DoLaunch(target, nullptr, messages, appTeam);
}

status_t BRoster::Launch(const char* mimeType, BList* messageList, team_id* appTeam) const
{
	Target target;
	status_t status = ResolveType(mimeType, &target);
	if (status != B_OK)
		return status;
	std::vector<BMessage> messages;
	for (int32 i = 0; messageList != nullptr && i < messageList->CountItems(); i++) {
		// The list is untyped: its items must be BMessage pointers. Null items are skipped, and
		// the rest are copied, so the caller keeps its own.
		if (auto* message = static_cast<BMessage*>(messageList->ItemAt(i)))
			messages.push_back(*message);
	}
	return DoLaunch(target, nullptr, messages, appTeam);
}

status_t BRoster::Launch(const char* mimeType, int argc, const char* const* args,
	team_id* appTeam) const
{
	Target target;
	status_t status = ResolveType(mimeType, &target);
	if (status != B_OK)
		return status;
	std::vector<std::string> arguments = Arguments(argc, args);
	return DoLaunch(target, &arguments, {}, appTeam);
}

status_t BRoster::Launch(const entry_ref* ref, const BMessage* initialMessage,
	team_id* appTeam) const
{
	Target target;
	bool document;
	status_t status = ResolveRef(ref, &target, &document);
	if (status != B_OK)
		return status;
	std::vector<BMessage> messages;
	if (initialMessage != nullptr)
		messages.push_back(*initialMessage);
	// The ref goes last, so the application sees the initial message before the document. An
	// executable that runs itself gets no ref message.
	if (document) {
		BMessage refs(B_REFS_RECEIVED);
		refs.AddRef("refs", ref);
		messages.push_back(refs);
	}
	return DoLaunch(target, nullptr, messages, appTeam);
}

status_t BRoster::Launch(const entry_ref* ref, int argc, const char* const* args,
	team_id* appTeam) const
{
	Target target;
	bool document;
	status_t status = ResolveRef(ref, &target, &document);
	if (status != B_OK)
		return status;
	std::vector<std::string> arguments = Arguments(argc, args);
	std::vector<BMessage> messages;
	// A running instance gets the argument message first and this one after it; a new process gets
	// the ref through the launch file.
	if (document) {
		BMessage refs(B_REFS_RECEIVED);
		refs.AddRef("refs", ref);
		messages.push_back(refs);
	}
	return DoLaunch(target, &arguments, messages, appTeam);
}
