/*
 * Runs the editor application: it prepares the desktop for event files and then opens and finds
 * editor windows. The constructor makes the settings folder, the query files, the indexes and the
 * MIME type, in that order, before any message arrives. Files, arguments and the new-event message
 * all lead to NewWindow, which places each window by fPosition and sets fHaveWindow, so that
 * ReadyToRun opens an empty window only when nothing else did. MessageReceived passes mail and
 * link requests on to the hand-off functions.
 */
#include "EventApp.h"

#include <cstring>
#include <string>
#include <vector>

#include "AboutWindow.h"
#include "AnyAlert.h"
#include "AttributeBatch.h"
#include "BootScript.h"
#include "DeskbarCheck.h"
#include "Diagnostics.h"
#include "Directory.h"
#include "Entry.h"
#include "EntryRef.h"
#include "Errors.h"
#include "EventFile.h"
#include "EventIcons.h"
#include "EventView.h"
#include "EventWindow.h"
#include "File.h"
#include "FindDirectory.h"
#include "HandOffs.h"
#include "LabelTable.h"
#include "MailHandOff.h"
#include "Message.h"
#include "Mime.h"
#include "MimeType.h"
#include "MimeTypeBatch.h"
#include "NodeInfo.h"
#include "Path.h"
#include "Roster.h"
#include "Screen.h"
#include "TypeConstants.h"
#include "Volume.h"
#include "VolumeRoster.h"
#include "WatcherState.h"
#include "Window.h"
#include "fs_index.h"

namespace {

const char* const kSignature = "application/x-Event";
// The first window's frame, 570 wide and 276 high. A saved position moves it but keeps this size.
const BRect kFirstFrame(136, 70, 706, 346);

struct QueryFile {
	const char* name;
	const char* predicate;
};
// The queries put into the settings folder on the first start. Bracketed letters match either
// case, so Ev_Warn finds the "OOPS" that SetWatcherState writes for state 3.
const QueryFile kQueries[6] = {
	{"Ev_Rule", "((EVENT:Alarm=Rule)&&(BEOS:TYPE=='text/x-Orvane'))"},
	{"Ev_Aktiv", "((EVENT:Alarm!='[nN][oO][nN][eE]')&&(BEOS:TYPE=='text/x-Orvane'))"},
	{"Ev_Idle", "((EVENT:Alarm=None)&&(BEOS:TYPE=='text/x-Orvane'))"},
	{"Ev_Warn", "((EVENT:Warn=='[oO][oO][pP][sS]')&&(BEOS:TYPE=='text/x-Orvane'))"},
	{"Ev_Url", "EVENT:Extd=='-U*'"},
	{"Ev_Mail", "EVENT:Extd=='*M*'"}};

// A file system query needs an indexed attribute to search by, so an attribute that a new query
// relies on belongs here too.
const char* const kIndexes[6] = {E_START_INDEX, E_END_INDEX, E_DESCRIPTION, E_ALARM, E_EXTD,
	E_WARN};

// One attribute column of the event type. publicName is the name stored for display; title does
// not reach the type.
struct Column {
	const char* title;
	const char* publicName;
	const char* attr;
	bool extra;
};
const Column kTextColumns[9] = {
	{"Event Summary", "Summary", E_SUMMARY, false},
	{"Event Description", "Description", E_DESCRIPTION, true},
	{"Event Location", "Location", E_LOCATION, false},
	{"Event Categorie", "Categorie", E_CATEGORIE, false},
	{"Event Group", "Group", E_GROUP, false},
	{"Event Alarm", "Alarm", E_ALARM, false},
	{"Event Rule", "Rule", E_EXRULE, true},
	{"Event Warn", "Warn", E_WARN, true},
	{"Event Extd", "Extd", E_EXTD, false}};
const Column kTimeColumns[3] = {
	{"Event Start", "tStart", E_STIME, true},
	{"Event End", "tEnd", E_ETIME, true},
	{"Next Alarm", "NextAlarm", E_NEXTA, true}};

// Appends one value to every field. The fields are parallel lists, and the values at the same
// position describe one column, so leaving a field out for one column would shift the later ones
// against each other.
void AddColumn(BMessage* info, const char* publicName, const char* attr, type_code type,
	int32 width, bool extra)
{
	info->AddString("attr:public_name", publicName);
	info->AddString("attr:name", attr);
	info->AddInt32("attr:type", int32(type));
	info->AddBool("attr:viewable", true);
	info->AddBool("attr:editable", false);
	info->AddInt32("attr:width", width);
	info->AddInt32("attr:alignment", 0);
	info->AddBool("attr:extra", extra);
}

}  // namespace

std::string EditorSettingsFolder()
{
	BPath path;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &path) != B_OK)
		return "";
	path.Append("Orvane");
	return path.Path();
}

TEventApp::TEventApp()
	:
	BApplication(kSignature),
	fPosition(kFirstFrame)
{
	FixInUserBootscript(true, false, false);

	std::string folder = EditorSettingsFolder();
	BDirectory settings(folder.c_str());
	if (settings.InitCheck() != B_OK) {
		create_directory(folder.c_str(), 0755);
		diag_printf(">> musste machen: %s\n", folder.c_str());
	}

	std::string prefsPath = folder + "/" + kEditorSettingsFile;
	// A missing settings file marks the first start. Only then are the query files written, so a
	// changed predicate does not reach a user who already has the file.
	if (BEntry(prefsPath.c_str()).Exists()) {
		fPrefs = std::make_unique<BFile>(prefsPath.c_str(), B_READ_WRITE);
		if (fPrefs->InitCheck() == B_OK) {
			float point[2];
			// The contents begin with two floats, x and y. A shorter file, or a point outside the
			// present screen (saved on a larger one, say), leaves the first frame in place.
			if (fPrefs->ReadAt(0, point, sizeof(point)) == ssize_t(sizeof(point))) {
				BPoint where(point[0], point[1]);
				if (BScreen().Frame().Contains(where))
					fPosition.OffsetTo(where);
			}
		} else {
			fPrefs.reset();
		}
	} else {
		// The settings file and the six query files reach the index in one commit.
		layer::AttributeBatch batch;
		fPrefs = std::make_unique<BFile>(prefsPath.c_str(), B_READ_WRITE | B_CREATE_FILE);
		if (fPrefs->InitCheck() != B_OK)
			fPrefs.reset();
		diag_printf("QUERY update\n");
		for (const QueryFile& query : kQueries)
			CreateQuery((folder + "/").c_str(), query.name, query.predicate);
		batch.Commit();
	}

	BVolume boot;
	BVolumeRoster().GetBootVolume(&boot);
	// Made together: the files are read once for all of them.
	std::vector<layer::IndexDefinition> indexes;
	for (const char* index : kIndexes)
		indexes.push_back({index, B_STRING_TYPE, 0});
	layer::CreateIndexes(boot.Device(), indexes.data(), indexes.size(), nullptr);

	_InstallType();
}

TEventApp::~TEventApp()
{
	CloseAInfoWindow();
	fPrefs.reset();
}

// Installs the event type, or keeps the one that is there. A column named "Summary" is the sign of
// a usable type, and then only the application hint is brought up to date. Otherwise the type is
// built from the tables above. A column added to those tables therefore does not reach a type that
// is already installed with its Summary.
void TEventApp::_InstallType()
{
	BMimeType type(EVENT_MIME_TYPE);
	bool good = false;
	if (type.IsInstalled()) {
		diag_printf(" mime: [installed]\n");
		BMessage info;
		if (type.GetAttrInfo(&info) == B_OK) {
			const char* name;
			for (int32 i = 0; info.FindString("attr:public_name", i, &name) == B_OK; i++) {
				if (strcmp(name, "Summary") == 0) {
					diag_printf(" mime:   [ok] \n");
					// Rewriting the type costs a sync on every start: only when the hint moved.
					entry_ref app;
					entry_ref known;
					// When the roster cannot find the application, the old hint stays.
					if (be_roster->FindApp(kSignature, &app) == B_OK
						&& (type.GetAppHint(&known) != B_OK || !(known == app)))
						type.SetAppHint(&app);
					good = true;
					break;
				}
			}
			// A type without the Summary column is removed first, so that nothing of it mixes with
			// the new one.
			if (!good)
				type.Delete();
		}
	}
	if (good)
		return;
	// The whole type reaches the database in one rewrite of its entry.
	layer::MimeTypeBatch batch;
	type.Install();
	diag_printf(" mime: [fresh installed]\n");
	std::string large = EventIconBits(B_LARGE_ICON);
	std::string mini = EventIconBits(B_MINI_ICON);
	type.SetIconBits(large.data(), large.size(), B_LARGE_ICON);
	type.SetIconBits(mini.data(), mini.size(), B_MINI_ICON);
	type.SetShortDescription("Orvane");
	type.SetLongDescription("Events Managment ");
	type.SetPreferredApp(kSignature);
	BMessage extensions;
	extensions.AddString("extensions", "ics");
	extensions.AddString("extensions", "vcs");
	type.SetFileExtensions(&extensions);
	BMessage info;
	for (const Column& column : kTextColumns)
		AddToMIME(&info, column.title, column.publicName, column.attr, column.extra);
	for (const Column& column : kTimeColumns)
		AddColumn(&info, column.publicName, column.attr, B_TIME_TYPE, 40, column.extra);
	type.SetAttrInfo(&info);
	// A failure is only logged and the editor starts anyway; the next start checks the type again.
	if (status_t status = batch.Commit(); status != B_OK)
		diag_printf(" mime: not stored: %s\n", strerror_b(status));
}

void TEventApp::AddToMIME(BMessage* info, const char*, const char* publicName,
	const char* attributeName, bool extra)
{
	if (info == nullptr) {
		diag_printf("AddToMIME : Bad MSG \n");
		return;
	}
	AddColumn(info, publicName, attributeName, B_STRING_TYPE, 60, extra);
}

// Writes a query file that Tracker can open: the predicate with its ending zero in two attributes,
// then the query type. The folder must end in a slash, because the name is appended directly. An
// existing file is opened and its attributes are written anew.
void TEventApp::CreateQuery(const char* folder, const char* name, const char* predicate)
{
	std::string path = std::string(folder) + name;
	BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
	if (file.InitCheck() != B_OK)
		return;
	size_t length = strlen(predicate) + 1;
	file.WriteAttr("_trk/qrystr", B_STRING_TYPE, 0, predicate, length);
	file.WriteAttr("_trk/qryinitstr", B_STRING_TYPE, 0, predicate, length);
	BNodeInfo(&file).SetType(B_QUERY_MIME_TYPE);
}

// Opens an editor window, an empty one for a null ref, and moves fPosition on for the next. Each
// window sits 20 to the right and below the last; past the bottom the top returns to 25, past the
// right edge the left returns to 6. On a screen 800 wide and 600 high the right edge goes from 706
// to 806 in five steps, so the sixth window opens at left 6 and top 170.
TEventWindow* TEventApp::NewWindow(entry_ref* ref)
{
	auto* window = new TEventWindow(fPosition, getLabel(1), ref);
	window->Show();
	fHaveWindow = true;

	fPosition.OffsetBy(20, 20);
	BRect screen = BScreen().Frame();
	if (fPosition.bottom > screen.bottom)
		fPosition.OffsetTo(fPosition.left, 25);
	if (fPosition.right > screen.right)
		fPosition.OffsetTo(6, fPosition.top);
	return window;
}

TEventWindow* TEventApp::FindWindow(const entry_ref& ref)
{
	for (int32 i = 0; BWindow* window = WindowAt(i); i++) {
		auto* editor = dynamic_cast<TEventWindow*>(window);
		// Other windows, such as the about window, fail the cast, and a window that is already
		// closing may refuse the lock. Both are passed over.
		if (editor == nullptr || !editor->Lock())
			continue;
		// The window may replace its reference on Save As: read it under its lock.
		bool same = editor->FindView("EventView") != nullptr && editor->Ref() != nullptr
			&& *editor->Ref() == ref;
		editor->Unlock();
		if (same)
			return editor;
	}
	return nullptr;
}

void TEventApp::RefsReceived(BMessage* message)
{
	entry_ref ref;
	for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
		// A file that is already being edited gets its window brought forward, not a second editor
		// with its own copy.
		if (TEventWindow* window = FindWindow(ref)) {
			window->Activate();
			continue;
		}
		BFile file(&ref, B_READ_ONLY);
		if (file.InitCheck() == B_OK)
			NewWindow(&ref);
	}
}

// Fills the fields of one new window from the command line. Each argument holds an attribute name,
// a blank and the text, so a shell must quote it as one. The position in prefixes is the field
// number for SetField: 0 summary, 1 description, 2 group. The window is made at the first argument
// with a text, and arguments that match no prefix are ignored.
void TEventApp::ArgvReceived(int32 argc, char** argv)
{
	const char* const prefixes[3] = {E_SUMMARY, E_DESCRIPTION, E_GROUP};
	TEventWindow* window = nullptr;
	for (int32 i = 1; i < argc; i++) {
		for (int32 field = 0; field < 3; field++) {
			if (strncmp(argv[i], prefixes[field], strlen(prefixes[field])) != 0)
				continue;
			// The prefix, a blank, the text; without a blank there is no text to set.
			const char* blank = strchr(argv[i], ' ');
			if (blank == nullptr)
				break;
			if (window == nullptr)
				window = NewWindow(nullptr);
			window->SetField(field, blank + 1);
			break;
		}
	}
}

// The application receives its arguments and files before this call, so fHaveWindow already tells
// whether they opened a window.
void TEventApp::ReadyToRun()
{
	CheckWatcherShutDown();
	if (!fHaveWindow)
		NewWindow(nullptr);
}

void TEventApp::AboutRequested()
{
	CloseAInfoWindow();
	AInfoWindow = ShowAboutWindow(0);
}

// Closes the about window if it is still open. The user may have closed it meanwhile, which leaves
// AInfoWindow pointing at a deleted window, so the pointer is used only after a window with the
// right title has been found in the list.
void TEventApp::CloseAInfoWindow()
{
	for (int32 i = 0; BWindow* window = WindowAt(i); i++) {
		if (strstr(window->Title(), "Orvane_InfoWin") != nullptr && AInfoWindow != nullptr) {
			// Quit must be called with the window locked and deletes it, so the pointer is cleared
			// right after.
			if (AInfoWindow->Lock())
				AInfoWindow->Quit();
			AInfoWindow = nullptr;
			return;
		}
	}
}

void TEventApp::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgNewEvent:
			NewWindow(nullptr);
			break;
		// The mailing text is required; a missing subject becomes an empty one.
		case kMsgMailing: {
			const char* mailing = message->GetString("fMailing", nullptr);
			if (mailing == nullptr) {
				AnyAlert("", "bad source !");
				break;
			}
			OpenMailing(mailing, message->GetString("fSubject", ""), true);
			break;
		}
		case kMsgOpenUrl: {
			const char* text = message->GetString("fDesc", nullptr);
			if (text == nullptr) {
				AnyAlert("", "bad source !");
				break;
			}
			OpenThisUrl(text, false);
			break;
		}
		case 'LINK':
			OpenQuery(1, nullptr);
			break;
		case kMsgSaved:
			diag_printf("TEventApp ESaV\n");
			break;
		case '2RUL':
		case 'ERul':
		case 'RFID':
			diag_printf("TEventApp message\n");
			break;
		case 'TDNT':
			diag_printf("TEventApp TDNT\n");
			message->PrintToStream();
			break;
		// Listed so that they end quietly here: the default branch would print them and pass them
		// on to BApplication.
		case 'BRAW':
		case 'TICK':
		case 'ztCL':
		case kMsgWindowClosed:
			break;
		default:
			diag_printf("TEventApp::default\n");
			message->PrintToStream();
			BApplication::MessageReceived(message);
			break;
	}
}
