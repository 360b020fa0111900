/*
 * Runs one editor window around a TEventView: it builds the menus, owns the reference to the event
 * file, and passes most editing messages on to the view. Saving without a file opens a save panel,
 * whose answer comes back as B_SAVE_REQUESTED and ends in _CreateFile, which makes the file and
 * hands it to the view. The view gets a bare pointer to fRef's entry_ref, so each change of fRef
 * has to be followed by telling the view. Closing asks about unsaved changes first, and the last
 * editor window to close also stores its position and asks the application to quit. Language and
 * date format changes relabel or mark the existing menu items by their message codes.
 */
#include "EventWindow.h"

#include <cstring>

#include "Alert.h"
#include "AlarmScans.h"
#include "Application.h"
#include "Autolock.h"
#include "BootScript.h"
#include "Clipboard.h"
#include "DeskbarCheck.h"
#include "AnyAlert.h"
#include "Diagnostics.h"
#include "Directory.h"
#include "Entry.h"
#include "EntryRef.h"
#include "EventApp.h"
#include "EventFile.h"
#include "EventView.h"
#include "File.h"
#include "FilePanel.h"
#include "FindDirectory.h"
#include "GlobalDateFormat.h"
#include "HandOffs.h"
#include "LabelTable.h"
#include "List.h"
#include "MenuBar.h"
#include "MenuItem.h"
#include "Message.h"
#include "Messenger.h"
#include "NodeInfo.h"
#include "Path.h"
#include "Roster.h"
#include "Screen.h"
#include "Datum.h"
#include "TextView.h"
#include "WatcherState.h"
#include "ZTLangMenu.h"

namespace {

const uint32 kMsgLaunchWatcher = 'ISWA';
const uint32 kMsgWarn = 'WARN';

// Items relabelled after a language change: code and label number.
struct ItemLabel {
	uint32 code;
	int label;
};
// An item that is missing from the menus is skipped, as the 'EQ_' ones are when their submenu was
// not built. The 'TF_' items have fixed texts and so no entry here. Submenu titles carry no code
// and are handled in LanguageChanged().
const ItemLabel kItemLabels[] = {
	{kMsgNewEvent, 1}, {kMsgSave, 2}, {kMsgSaveAs, 3}, {kMsgRevert, 4}, {B_QUIT_REQUESTED, 5},
	{B_ABOUT_REQUESTED, 13}, {B_CUT, 8}, {B_COPY, 9}, {B_PASTE, 10}, {'EQ_1', 120},
	{'EQ_2', 121}, {'EQ_3', 122}, {'EQ_4', 123}, {'EQ_5', 124}, {'EQ_6', 125},
	{kMsgImportCalendar, 30}, {kMsgImport, 11}, {kMsgExport, 12}, {kMsgLaunchWatcher, 32},
	{kMsgWarn, 16}};

BMenuItem* Item(const char* label, uint32 code, char shortcut = 0)
{
	return new BMenuItem(label, new BMessage(code), shortcut);
}

// Counts by type, so file panels and alerts among the application's windows do not keep it
// running. A window that asks from its own QuitRequested() still counts itself.
int32 CountEditorWindows()
{
	int32 count = 0;
	for (int32 i = 0; BWindow* window = be_app->WindowAt(i); i++) {
		if (dynamic_cast<TEventWindow*>(window) != nullptr)
			count++;
	}
	return count;
}

}  // namespace

// Turns the event's summary into a usable file name of at most 255 bytes; a null summary gives an
// empty name. Slashes become dashes, since a slash would separate folders: "Lunch 12/5" gives
// "Lunch 12-5".
std::string SaveAsName(const char* summary)
{
	std::string name = summary != nullptr ? summary : "";
	if (name.size() > 255) {
		// Cutting in the middle of a UTF-8 character would leave a broken name. With a two-byte
		// character at bytes 254 and 255, byte 255 is a continuation byte, so the cut moves back
		// to 254 and the whole character is dropped.
		size_t cut = 255;
		// Back over continuation bytes to the start of the character that crosses the cut.
		while (cut > 0 && (uint8(name[cut]) & 0xc0) == 0x80)
			cut--;
		name.resize(cut);
	}
	for (char& c : name) {
		if (c == '/')
			c = '-';
	}
	return name;
}

TEventWindow::TEventWindow(BRect frame, const char* title, entry_ref* ref)
	:
	BWindow(frame, title, B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE)
{
	// The labels have to be loaded before _BuildMenus(), which copies them into the items. The
	// language menu itself becomes a submenu of the file menu there.
	ztlm = new ZTLangMenu("Language", "Orvane");
	ztlm->MirrorThisList(eLabel);
	if (ztlm->InitWithLng.Length() > 6)
		ztlm->LoadLangFile(ztlm->InitWithLng.String());
	wList = std::make_unique<BList>(20);

	_BuildMenus();
	BMenuItem* importCalendar = menu_bar->FindItem(kMsgImportCalendar);
	BMenuItem* import = menu_bar->FindItem(kMsgImport);
	BMenuItem* exportItem = menu_bar->FindItem(kMsgExport);
	// Both imports start disabled. A file with content enables the plain import; a file of type
	// text/calendar enables the calendar import instead, so the two are not offered together.
	importCalendar->SetEnabled(false);
	import->SetEnabled(false);

	if (ref == nullptr) {
		SetTitle(getLabel(1));
		import->SetEnabled(false);
		exportItem->SetEnabled(false);
	} else {
		// A copy of its own, because the caller's entry_ref need not outlive the constructor while
		// the view keeps pointing at this one.
		fRef = std::make_unique<entry_ref>(*ref);
		SetTitle(ref->name != nullptr ? ref->name : "");
		BFile file(ref, B_READ_ONLY);
		off_t size = 0;
		if (file.GetSize(&size) == B_OK && size > 0)
			import->SetEnabled(true);
		char type[B_MIME_TYPE_LENGTH] = "";
		if (BNodeInfo(&file).GetType(type) == B_OK) {
			bool calendar = strcmp(type, "text/calendar") == 0;
			diag_printf("\n ** TYPE: '%s' ICal:%d\n", type, calendar ? 1 : 0);
			if (calendar) {
				importCalendar->SetEnabled(true);
				import->SetEnabled(false);
			}
		}
		exportItem->SetEnabled(true);
	}

	BMenuItem* launch = menu_bar->FindItem(kMsgLaunchWatcher);
	if (CheckDeskbar(0)) {
		launch->SetEnabled(false);
	} else {
		launch->SetEnabled(true);
		AnyAlert("no Event-Daemon running", "darn");
	}
	// 99 asks for the stored date format. The view does not exist yet, so this call just sets the
	// mark in the menu; it needs the menus to be built.
	SetTimeFormat(99, nullptr);

	// The view's frame is taken before the window grows, so the form keeps the full height asked
	// for. With a height of 300 and a bar bottom of 18, the view runs from 19 to 319 and the
	// window is then made 19 higher to fit. Growing before AddChild() also keeps the view from
	// being resized along with the window.
	float b = menu_bar->Bounds().bottom;
	fView = new TEventView(_ViewFrame(), "EventView", fRef.get());
	ResizeBy(0, b + 1);
	Lock();
	AddChild(fView);
	Unlock();
}

TEventWindow::~TEventWindow()
{
	// A BList holds bare pointers and does not free what they point to, so the entries must be
	// emptied out before the list itself goes.
	if (wList != nullptr)
		EmptyEventList(wList.get());
	// Tells the running applications that this window is gone, with the file it had open if there
	// was one.
	BMessage closed(kMsgWindowClosed);
	closed.AddString("_info", "Orvane-Window close");
	closed.AddString("_vers", " 0.942");
	if (fRef != nullptr)
		closed.AddRef("_evRef", fRef.get());
	be_roster->Broadcast(&closed);
	// The panel's window goes before ours.
	fPanel.reset();
}

// Frame() is in screen coordinates, so the rectangle is moved to the window's own origin, just
// below the menu bar, with its size unchanged.
BRect TEventWindow::_ViewFrame() const
{
	BRect frame = Frame();
	frame.OffsetTo(0, menu_bar->Bounds().bottom + 1);
	return frame;
}

void TEventWindow::_BuildMenus()
{
	// The order of the three menus matters: LanguageChanged() reaches them by index, with file at
	// 0, edit at 1 and attributes at 2.
	menu_bar = new BMenuBar(BRect(0, 0, 32767, 15), "");

	auto* file = new BMenu(getLabel(0));
	BMenuItem* newEvent = Item(getLabel(1), kMsgNewEvent, 'N');
	// A new event is the application's business, so this item bypasses the window; items without a
	// target of their own report to the window.
	newEvent->SetTarget(be_app);
	file->AddItem(newEvent);
	fSave = Item(getLabel(2), kMsgSave, 'S');
	fSave->SetEnabled(false);
	file->AddItem(fSave);
	file->AddItem(Item(getLabel(3), kMsgSaveAs));
	fRevert = Item(getLabel(4), kMsgRevert, 'R');
	fRevert->SetEnabled(false);
	file->AddItem(fRevert);
	file->AddSeparatorItem();
	file->AddItem(Item(getLabel(32), kMsgLaunchWatcher));
	file->AddSeparatorItem();
	file->AddItem(new BMenuItem(ztlm));
	file->AddSeparatorItem();
	file->AddItem(Item(getLabel(13), B_ABOUT_REQUESTED));
	file->AddSeparatorItem();
	file->AddItem(Item(getLabel(5), B_QUIT_REQUESTED, 'Q'));
	menu_bar->AddItem(file);

	auto* edit = new BMenu(getLabel(6));
	fCut = Item(getLabel(8), B_CUT, 'X');
	fCopy = Item(getLabel(9), B_COPY, 'C');
	fPaste = Item(getLabel(10), B_PASTE, 'V');
	edit->AddItem(fCut);
	edit->AddItem(fCopy);
	edit->AddItem(fPaste);
	menu_bar->AddItem(edit);

	auto* attributes = new BMenu(getLabel(14));
	bool home = IsUserEventPath("/boot/home");
	diag_printf(" rootuser: %d \n", home ? 1 : 0);
	if (home) {
		auto* queries = new BMenu(getLabel(15));
		queries->AddItem(Item(getLabel(125), 'EQ_6'));
		queries->AddItem(Item(getLabel(120), 'EQ_1'));
		queries->AddItem(Item(getLabel(121), 'EQ_2'));
		queries->AddItem(Item(getLabel(122), 'EQ_3'));
		queries->AddItem(Item(getLabel(123), 'EQ_4'));
		queries->AddItem(Item(getLabel(124), 'EQ_5'));
		attributes->AddItem(queries);
		attributes->AddSeparatorItem();
	}
	attributes->AddItem(Item(getLabel(30), kMsgImportCalendar));
	attributes->AddItem(Item(getLabel(11), kMsgImport));
	attributes->AddItem(Item(getLabel(12), kMsgExport));
	attributes->AddSeparatorItem();
	fWarn = Item(getLabel(16), kMsgWarn);
	fWarn->SetMarked(GetWarningState());
	attributes->AddItem(fWarn);
	auto* dates = new BMenu(getLabel(118));
	dates->AddItem(Item("YMD", 'TF_0'));
	dates->AddItem(Item("MDY", 'TF_1'));
	dates->AddItem(Item("DMY", 'TF_2'));
	attributes->AddItem(dates);
	menu_bar->AddItem(attributes);

	AddChild(menu_bar);
}

void TEventWindow::SetField(int32 field, const char* text)
{
	fView->SetField(field, text, true);
}

// The buffer must hold 256 bytes: up to 255 for the name and one for the terminating zero.
void TEventWindow::DefaultName(char* buffer)
{
	std::string name = SaveAsName(fView->GetField(FIELD_SUMMARY));
	memcpy(buffer, name.c_str(), name.size() + 1);
}

void TEventWindow::SaveAs()
{
	char name[B_FILE_NAME_LENGTH];
	DefaultName(name);
	// The panel is made on first use and kept for later ones. Its messages come to this window,
	// and a chosen name arrives as B_SAVE_REQUESTED.
	if (fPanel == nullptr) {
		BMessenger self(this);
		fPanel = std::make_unique<BFilePanel>(B_SAVE_PANEL, &self, nullptr, 0, false, nullptr,
			nullptr, false, true);
		fPanel->SetSaveText(name);
		BPath events;
		if (find_directory(B_USER_DIRECTORY, &events) == B_OK) {
			events.Append("events");
			BEntry folder(events.Path());
			if (!folder.Exists())
				create_directory(events.Path(), 0755);
			fPanel->SetPanelDirectory(events.Path());
		}
	} else if (fPanel->IsShowing()) {
		// An open panel is just brought up again, without setting the name, so what the user has
		// typed there stays.
		fPanel->Show();
		return;
	} else {
		fPanel->SetSaveText(name);
	}
	if (!fPanel->IsShowing())
		fPanel->Show();
}

// Handles the save panel's answer. The window moves to the new file when the view has saved into
// it; otherwise the old file stays in use. A file that was there before is never removed on
// failure, while one made by this call is.
void TEventWindow::_CreateFile(BMessage* message)
{
	entry_ref folderRef;
	if (message->FindRef("directory", &folderRef) != B_OK)
		return;
	const char* name = message->GetString("name", "");
	BDirectory folder(&folderRef);
	if (folder.InitCheck() != B_OK)
		return;
	// A name is one entry of the folder: no way out of it.
	bool nameOk = name[0] != '\0' && strchr(name, '/') == nullptr && strcmp(name, ".") != 0
		&& strcmp(name, "..") != 0 && strlen(name) < B_FILE_NAME_LENGTH;
	// Has to be found out before CreateFile(), which with false as its last argument opens an
	// existing file too. Afterwards the two cases could not be told apart.
	BEntry before;
	bool existed = nameOk && folder.FindEntry(name, &before) == B_OK && before.Exists();
	BFile file;
	status_t status = nameOk ? folder.CreateFile(name, &file, false) : B_BAD_VALUE;
	BEntry entry;
	entry_ref ref;
	if (status == B_OK)
		status = BNodeInfo(&file).SetType(EVENT_MIME_TYPE);
	if (status == B_OK)
		status = folder.FindEntry(name, &entry);
	if (status == B_OK)
		status = entry.GetRef(&ref);
	if (status != B_OK) {
		// The file was made but could not be typed or found again. It is closed first and then
		// removed, so no empty file stays behind.
		if (nameOk && !existed && file.InitCheck() == B_OK) {
			file.Unset();
			BEntry made;
			if (folder.FindEntry(name, &made) == B_OK)
				made.Remove();
		}
		std::string text = std::string("Could not create '") + name + "'.";
		(new BAlert("", text.c_str(), "Sorry"))->Go(nullptr);
		return;
	}
	file.Unset();
	// The old reference is kept alive until the outcome is known, since a failed save goes back to
	// it.
	auto previous = std::move(fRef);
	fRef = std::make_unique<entry_ref>(ref);
	if (fView->NewFile(fRef.get())) {
		SetTitle(ref.name);
		menu_bar->FindItem(kMsgExport)->SetEnabled(true);
		return;
	}
	// The view said why. A file made for this save goes again; the window keeps its old one.
	if (!existed)
		BEntry(&ref).Remove();
	// This assignment frees the reference the view was just given, so UseFile() must follow at
	// once. Without an earlier file it passes null and the event is unsaved as before.
	fRef = std::move(previous);
	fView->UseFile(fRef.get());
}

// Called by the system just before a menu opens, so the items reflect the selection, the clipboard
// and the changes at that moment. Save stays enabled even without changes or a file; Revert needs
// something to go back from.
void TEventWindow::MenusBeginning()
{
	fSave->SetEnabled(true);
	fRevert->SetEnabled(fView->CheckSave());
	bool selected = fView->TextSelected();
	fCut->SetEnabled(selected);
	fCopy->SetEnabled(selected);
	bool text = false;
	// The clipboard is shared between applications, so its data may be looked at only while it is
	// locked. If the lock fails, Paste stays disabled.
	if (be_clipboard->Lock()) {
		BMessage* data = be_clipboard->Data();
		text = data != nullptr && data->HasData("text/plain", B_MIME_TYPE);
		be_clipboard->Unlock();
	}
	fPaste->SetEnabled(text);
	fView->BuildGroupMenu();
}

void TEventWindow::_StorePosition()
{
	auto* app = dynamic_cast<TEventApp*>(be_app);
	if (app == nullptr || app->fPrefs == nullptr)
		return;
	BRect frame = Frame();
	// Two floats, left and top, at the very start of the preferences file; what follows them is
	// left alone.
	float point[2] = {frame.left, frame.top};
	app->fPrefs->Seek(0, SEEK_SET);
	app->fPrefs->Write(point, sizeof(point));

	std::string query = EditorSettingsFolder() + "/Ev_Warn";
	BFile warn(query.c_str(), B_READ_WRITE);
	if (warn.InitCheck() != B_OK)
		return;
	BRect column;
	warn.ReadAttr("_trk/windframe", B_RECT_TYPE, 0, &column, sizeof(column));
	// Places the Tracker window of the Ev_Warn query as a column beside the editor, 120 wide with
	// a gap of 10. For an editor at left 400 the column runs from 270 to 390, with the editor's
	// top and bottom.
	column.left = frame.left - 130;
	column.top = frame.top;
	column.right = column.left + 120;
	column.bottom = frame.bottom;
	warn.WriteAttr("_trk/windframe", B_RECT_TYPE, 0, &column, sizeof(column));
}

// Returning false keeps the window open. Answer 0, or a negative one when the alert is dismissed
// without a button, cancels; 1 closes and drops the changes; 2 saves first.
bool TEventWindow::QuitRequested()
{
	if (fView->CheckSave()) {
		auto* alert = new BAlert("", getLabel(100), getLabel(101), getLabel(102),
			getLabel(103), B_WIDTH_AS_USUAL, B_INFO_ALERT);
		int32 answer = alert->Go();
		if (answer == 0 || answer < 0)
			return false;
		if (answer == 2) {
			// The panel answers later by message, so the window cannot close now. It stays open
			// after that save and has to be closed again.
			if (fRef == nullptr) {
				SaveAs();
				return false;
			}
			// A failed save keeps the window and its changes.
			if (!fView->Save())
				return false;
		}
	}
	// This window is still in the application's list here, so a count of 1 means it is the last
	// one. It is also the last chance to read its position.
	if (CountEditorWindows() <= 1) {
		_StorePosition();
		be_app_messenger.SendMessage(B_QUIT_REQUESTED);
	}
	return true;
}

// Marks the one item that matches the format and passes the message on to the views. A format of
// 99 stands for the stored one. The callers give either 99 with no message or 0 to 2 with the
// menu's message.
void TEventWindow::SetTimeFormat(int32 format, BMessage* msg)
{
	if (format == 99) {
		long stored = GetGlobalDateFormat();
		diag_printf("TEW SetTimeFormat %ld > %ld INIT\n", long(format), stored);
		format = int32(stored);
	} else {
		diag_printf("TEW SetTimeFormat %ld > %ld \n", long(format), long(format));
	}
	BAutolock lock(this);
	const uint32 codes[3] = {'TF_0', 'TF_1', 'TF_2'};
	for (int32 i = 0; i < 3; i++) {
		if (BMenuItem* item = menu_bar->FindItem(codes[i]))
			item->SetMarked(i == format);
	}
	if (format >= 0 && format <= 2)
		diag_printf("MARKED 'TF_%ld' \n", long(format));
	if (msg != nullptr && fView != nullptr)
		fView->MessageReceived(msg);
	if (fOver != nullptr) {
		fOver->MessageReceived(msg);
		Datum::fDFormat = format;
	}
}

// The label table has to hold the new language before LanguageChanged() copies the texts from it
// into the menus and the form.
void TEventWindow::ZTLanguageChanged(BMessage* message)
{
	if (ztlm == nullptr)
		return;
	ztlm->ClearList();
	ztlm->MirrorThisList(eLabel);
	ztlm->SetLangFile(message);
	LanguageChanged();
}

void TEventWindow::LanguageChanged()
{
	BAutolock lock(this);
	const int menus[3] = {0, 6, 14};
	for (int32 i = 0; i < 3; i++) {
		if (BMenuItem* item = menu_bar->ItemAt(i))
			item->SetLabel(getLabel(menus[i]));
	}
	for (const ItemLabel& entry : kItemLabels) {
		if (BMenuItem* item = menu_bar->FindItem(entry.code))
			item->SetLabel(getLabel(entry.label));
	}
	BMenu* attributes = menu_bar->SubmenuAt(2);
	for (int32 i = 0; attributes != nullptr && i < attributes->CountItems(); i++) {
		BMenuItem* item = attributes->ItemAt(i);
		if (item->Submenu() == nullptr)
			continue;
		// Submenu titles have no message code, so the submenu is recognised by its content: the
		// one holding 'TF_0' is the date menu, the other one the queries.
		bool dates = item->Submenu()->FindItem('TF_0') != nullptr;
		item->SetLabel(getLabel(dates ? 118 : 15));
	}
	fView->LanguageChanged();
}

void TEventWindow::MessageReceived(BMessage* message)
{
	// Messages about the form's content go to the view; those about the file, the menus or other
	// windows are dealt with here.
	switch (message->what) {
		case kMsgSave:
			if (fRef == nullptr)
				SaveAs();
			else
				fView->MessageReceived(message);
			break;
		case kMsgSaveAs:
			SaveAs();
			break;
		case kMsgRevert:
		case kMsgSelectAll:
		case kMsgAlarmItem:
		case kMsgRuleChange:
		case B_SIMPLE_DATA:
		case kMsgMailing:
		case kMsgExport:
		case kMsgPickerDone:
			fView->MessageReceived(message);
			break;
		case kMsgGroupItem:
			// The item carries its text in the message; without one the field is left as it is.
			if (const char* group = message->GetString("group", nullptr))
				fView->SetField(FIELD_GROUP, group, false);
			break;
		case kMsgCategoryItem:
			if (const char* category = message->GetString("categorie", nullptr))
				fView->SetField(FIELD_CATEGORY, category, false);
			break;
		case kMsgRule:
			diag_printf("Win ERul received\n");
			fView->MessageReceived(message);
			break;
		case kMsgEnd2Start:
			diag_printf(" Win| toggle End2Start received\n");
			fView->MessageReceived(message);
			break;
		case 'EQ_1': case 'EQ_2': case 'EQ_3': case 'EQ_4': case 'EQ_5': case 'EQ_6':
			// The codes differ in their last character, so the subtraction gives the query's
			// number: 'EQ_3' gives 3.
			OpenQuery(int(message->what - 'EQ_0'), nullptr);
			break;
		case kMsgImportCalendar:
			// The import itself is the calendar library's; the items are kept in step.
			fView->MessageReceived(message);
			menu_bar->FindItem(kMsgImport)->SetEnabled(false);
			menu_bar->FindItem(kMsgImportCalendar)->SetEnabled(false);
			break;
		case kMsgImport:
			fView->MessageReceived(message);
			// The import is offered once per window; nothing here enables the item again.
			menu_bar->FindItem(kMsgImport)->SetEnabled(false);
			break;
		case kMsgLaunchWatcher:
			WatcherStarten();
			menu_bar->FindItem(kMsgLaunchWatcher)->SetEnabled(false);
			break;
		case kMsgOpenUrl: {
			// The description is added to a copy, so the received message stays unchanged, and the
			// application does the opening.
			BMessage url(*message);
			url.AddString("fDesc", fView->GetField(FIELD_DESCRIPTION));
			be_app_messenger.SendMessage(&url);
			break;
		}
		case B_SAVE_REQUESTED:
			_CreateFile(message);
			break;
		case kMsgOverview:
			// A toggle: fOver being null means the form is showing. It must be null again after
			// the delete, because the mouse wheel and SetTimeFormat() use the pointer to decide
			// whether the overview is there.
			if (fOver == nullptr) {
				fView->Hide();
				// The calendar overview takes this place once it exists.
				fOver = new BView(_ViewFrame(), "EventOver", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
				fOver->SetViewColor(232, 232, 232);
				AddChild(fOver);
			} else {
				RemoveChild(fOver);
				delete fOver;
				fOver = nullptr;
				fView->Show();
			}
			break;
		case 'PRO1':
			AllEventInAlert(wList.get(), false, true);
			break;
		case 'PRO2':
			AllEventInAlert(wList.get(), true, true);
			break;
		case 'TF_0': case 'TF_1': case 'TF_2':
			SetTimeFormat(int32(message->what - 'TF_0'), message);
			break;
		case kMsgWarn:
			// The mark is the state being switched. Turning warnings on also opens query 6, the
			// same one as the 'EQ_6' item.
			if (!fWarn->IsMarked()) {
				SetWarningState(true);
				fWarn->SetMarked(true);
				OpenQuery(6, nullptr);
			} else {
				SetWarningState(false);
				fWarn->SetMarked(false);
			}
			break;
		case 'UBS+':
			FixInUserBootscript(false, true, false);
			break;
		case 'UBS-':
			FixInUserBootscript(false, false, false);
			break;
		case kLanguageChosen:
			ZTLanguageChanged(message);
			break;
		case B_ABOUT_REQUESTED:
			be_app_messenger.SendMessage(message);
			break;
		case B_MOUSE_WHEEL_CHANGED:
			if (fOver != nullptr)
				fOver->MessageReceived(message);
			break;
		case kMsgSaved:
			diag_printf("Win ESaV received\n");
			break;
		case 'TDNT':
			diag_printf("Win TDNT received\n");
			break;
		case 'rMMG':
			diag_printf("TEventWindow:: 'rMMG'\n");
			break;
		case B_MOUSE_MOVED:
		case B_KEY_UP:
		case B_MODIFIERS_CHANGED:
		case B_UNMAPPED_KEY_UP:
		case B_UNMAPPED_KEY_DOWN:
			break;
		default: {
			// Takes the code apart from the highest byte down, so it is logged as the four letters
			// it is written with: 'ESaV' prints as ESaV.
			char code[5] = {char(message->what >> 24), char(message->what >> 16),
				char(message->what >> 8), char(message->what), 0};
			diag_printf("TEventWindow '%s'\n", code);
			BWindow::MessageReceived(message);
			break;
		}
	}
}
