/*
 * Hands files, queries, links and programs to other applications through be_roster, and writes an
 * exported text to disk. Queries and the new-event start go through OpenInTracker, which gives
 * Tracker a path as its one argument; links are launched by MIME type and the watcher by its own
 * file. Programs are located through the MIME database. The openers return nothing, so their
 * failures show only in the diagnostics or in an alert.
 */
#include "HandOffs.h"

#include <cstring>

#include "AnyAlert.h"
#include "DeskbarCheck.h"
#include "Diagnostics.h"
#include "Directory.h"
#include "Entry.h"
#include "Errors.h"
#include "File.h"
#include "FindDirectory.h"
#include "Message.h"
#include "MimeType.h"
#include "Path.h"
#include "ReplacementFile.h"
#include "Roster.h"


const char* const kTrackerPath = "/boot/system/Tracker";

namespace {

const char kEditorSignature[] = "application/x-Event";
const char kWatcherSignature[] = "application/x-vnd.VorivEvizori";
const char kTimeSignature[] = "application/x-vnd.Haiku-Time";

std::string FolderOf(directory_which which, const char* fallback)
{
	BPath path;
	if (find_directory(which, &path) != B_OK)
		return fallback;
	return path.Path();
}

// The status is that of starting Tracker; it does not tell whether the target could be opened.
status_t OpenInTracker(const std::string& target)
{
	entry_ref tracker;
	tracker.SetPath(kTrackerPath);
	const char* args[] = {target.c_str()};
	status_t status = be_roster->Launch(&tracker, 1, args);
	diag_printf("Tracker %s: %s\n", target.c_str(), strerror_b(status));
	return status;
}

// The executable of the preferred application of a type or signature ("" when none).
std::string PreferredAppFile(const char* type)
{
	// Two lookups: the type leads to a signature, and the signature's application hint leads to
	// the file.
	char signature[B_MIME_TYPE_LENGTH] = "";
	if (BMimeType(type).GetPreferredApp(signature) != B_OK || signature[0] == '\0')
		return "";
	entry_ref hint;
	if (BMimeType(signature).GetAppHint(&hint) != B_OK)
		return "";
	return hint.Path();
}

bool ContainsNoCase(const char* text, const char* word, size_t* at)
{
	const size_t length = strlen(word);
	for (size_t i = 0; text[i] != '\0'; i++) {
		size_t k = 0;
		// The check for the end of text keeps a partial match near the end from reading past it.
		while (k < length && text[i + k] != '\0') {
			char a = text[i + k], b = word[k];
			if (a >= 'A' && a <= 'Z')
				a = char(a - 'A' + 'a');
			if (b >= 'A' && b <= 'Z')
				b = char(b - 'A' + 'a');
			if (a != b)
				break;
			k++;
		}
		if (k == length) {
			*at = i;
			return true;
		}
	}
	return false;
}

}  // namespace

// Kinds that break out of the switch share the last return. With the fallback folder, kQueryRule
// gives "/boot/home/config/settings/Orvane/Ev_Rule".
std::string QueryTargetPath(int kind, const entry_ref* file)
{
	const char* query = "Ev_Aktiv";
	switch (kind) {
		case kQueryIdle: query = "Ev_Idle"; break;
		case kQueryUrl: query = "Ev_Url"; break;
		case kQueryMail: query = "Ev_Mail"; break;
		case kQueryRule: query = "Ev_Rule"; break;
		case kQueryWarn: query = "Ev_Warn"; break;
		case kQueryFile:
			// A null file gives the empty path, on which OpenQuery stops before launching.
			return file != nullptr ? std::string(file->Path()) : std::string();
		case kQueryPeople:
			return FolderOf(B_USER_DIRECTORY, "/boot/home") + "/people";
		case kQueryStyledEdit:
			return "/boot/system/apps/StyledEdit";
		case kQueryTime: {
			entry_ref hint;
			// kTimeSignature already names an application, so the hint is asked for directly,
			// without the preferred-application step.
			if (BMimeType(kTimeSignature).GetAppHint(&hint) != B_OK)
				return "";
			return hint.Path();
		}
		default:
			break;
	}
	return FolderOf(B_USER_SETTINGS_DIRECTORY, "/boot/home/config/settings") + "/Orvane/" + query;
}

void OpenQuery(int kind, entry_ref* file)
{
	if (kind <= kQueryRule && FolderOf(B_USER_DIRECTORY, "").find("/boot/home") == std::string::npos)
		AnyAlert(" This is a Adminfunction", " Sorry ");
	std::string target = QueryTargetPath(kind, file);
	if (target.empty()) {
		diag_printf("OpenQuery %d: nothing to open\n", kind);
		return;
	}
	OpenInTracker(target);
}

// The alert appears when no editor file is found, with the status still B_ENTRY_NOT_FOUND, and
// when starting Tracker returns anything but B_OK.
void OpenForNewEvent()
{
	std::string app = PreferredAppFile(kEditorSignature);
	status_t status = B_ENTRY_NOT_FOUND;
	// The hint may name a file that has been deleted since, so the path is checked on disk too.
	if (!app.empty() && BEntry(app.c_str()).Exists()) {
		diag_printf("App gefunden \n");
		status = OpenInTracker(app);
		if (status == B_OK)
			return;
	}
	std::string text = std::string("  launchpoint: \n'") + app + "' " + "FAIL" + "\n  Launch:\n"
		+ kTrackerPath + " " + app;
	diag_printf("new event: %s\n", strerror_b(status));
	AnyAlert(text.c_str(), " Aha ");
}

void WatcherStarten()
{
	if (CheckDeskbar(0)) {
		diag_printf(" %s R-U-N-N-I-N-G\n", "Tesvar");
		return;
	}
	diag_printf(" %s ready to start..\n", "Tesvar");
	std::string app = PreferredAppFile(kWatcherSignature);
	if (app.empty()) {
		diag_printf("no application for %s\n", kWatcherSignature);
		return;
	}
	entry_ref ref;
	ref.SetPath(app.c_str());
	status_t status = be_roster->Launch(&ref, 0, nullptr);
	diag_printf("%s: %s\n", app.c_str(), strerror_b(status));
}

std::string LinkOfText(const char* text)
{
	size_t at = 0;
	if (text == nullptr || !ContainsNoCase(text, "http:", &at))
		return "";
	std::string link = text + at;
	// Each stop works on what the one before it left, so the order of the three does not change
	// which cut is shortest.
	for (char stop : {'\n', '\r', ' '}) {
		size_t cut = link.find(stop);
		if (cut != std::string::npos && cut > 7)
			link.resize(cut);
	}
	for (const char* pair : {"\n\r", "\r\n"}) {
		// Searches from the start again after each erase, because the characters now side by side
		// can form a new pair.
		for (size_t found = link.find(pair); found != std::string::npos; found = link.find(pair))
			link.erase(found, 2);
	}
	return link;
}

void OpenThisUrl(const char* text, bool alert)
{
	if (text == nullptr)
		text = "";
	// "http:" alone has five characters, so a shorter text cannot hold a link. This case is shown
	// only with alert set, while a longer text without a link is reported either way.
	if (strlen(text) <= 4) {
		if (alert)
			AnyAlert(text, "URL to Short!");
		return;
	}
	std::string link = LinkOfText(text);
	if (link.empty()) {
		AnyAlert(text, "no http");
		return;
	}
	if (alert)
		AnyAlert(link.c_str(), "Doit");
	const char* args[] = {link.c_str()};
	// Launched by type, so the user's preferred application for text/html receives the link.
	status_t status = be_roster->Launch("text/html", 1, args);
	diag_printf("open %s: %s\n", link.c_str(), strerror_b(status));
}

void ExportStarten(BMessage* msg)
{
	if (msg == nullptr || msg->what != kExportMessage) {
		AnyAlert("oops.. ", "Darn");
		return;
	}
	// The pointer refers to data inside msg, so msg must stay alive and unchanged until the text
	// is written.
	const char* text = nullptr;
	if (msg->FindString("savetext", &text) != B_OK || text == nullptr) {
		AnyAlert("no Text ? ", "ok");
		return;
	}
	diag_printf("-> EXPORT \n");
	entry_ref folder;
	const char* name = nullptr;
	if (msg->FindRef("directory", &folder) != B_OK || msg->FindString("name", &name) != B_OK
		|| name == nullptr || name[0] == '\0') {
		diag_printf("export: no folder or name\n");
		return;
	}
	diag_printf("fname: '%s' \n", name);
	// The save panel names a file in the folder, nothing below or above it.
	BPath path;
	status_t status = BEntry(&folder).GetPath(&path);
	// "a/b" and ".." end as B_BAD_VALUE, while "a..b" is an ordinary name and passes.
	if (status == B_OK && (strchr(name, '/') != nullptr || strcmp(name, ".") == 0
			|| strcmp(name, "..") == 0))
		status = B_BAD_VALUE;
	if (status == B_OK)
		status = path.Append(name);
	if (status == B_OK) {
		// Written beside the old file and renamed over it: a link there is replaced, not
		// followed, and a failed export leaves the old file whole.
		ReplacementFile file(path.Path());
		// The steps run only while the status is B_OK. Leaving the block without a successful
		// Commit makes the destructor delete the temporary.
		status = file.InitCheck();
		if (status == B_OK)
			status = file.Write(text, strlen(text));
		if (status == B_OK)
			status = file.Commit();
	}
	if (status != B_OK)
		diag_printf("export %s: %s\n", name, strerror_b(status));
}
