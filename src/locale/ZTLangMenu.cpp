/*
 * Fills a menu with the language files found for the running application and passes a chosen one
 * to the shared label catalogue. The constructor fixes the file name prefix and the last used
 * language, then scans the folder and clears the catalogue's string lists. Later an item's message
 * reaches SetLangFile, which loads the file and moves the mark by the index stored in that
 * message. The methods that need the catalogue only log and return when there is none.
 */
#include "ZTLangMenu.h"

#include <cstring>
#include <memory>
#include <strings.h>

#include "Application.h"
#include "DictionariesFolder.h"
#include "Diagnostics.h"
#include "Directory.h"
#include "Entry.h"
#include "Errors.h"
#include "File.h"
#include "InputDefs.h"
#include "MenuItem.h"
#include "Message.h"
#include "Path.h"
#include "Roster.h"
#include "ZTLabel.h"

namespace {

constexpr size_t kNameSize = 64;

struct LanguageName {
	const char* suffix;
	const char* name;
};

const LanguageName kLanguageNames[] = {
	{".arAR", "Argentina"},
	{".nlBE", "Belgisch"},
	{".bgBG", "Bulgaria"},
	{".deDE", "Deutsch"},
	{".enUK", "English (UK)"},
	{".enUS", "English (US)"},
	{".esES", "Español"},
	{".etEE", "Estonia"},
	{".fiFI", "Finnish"},
	{".frFR", "Français"},
	{".itIT", "Italian"},
	{".jaJP", "日本語"},
	{".huHU", "Magyar"},
	{".nlNL", "Nederlands"},
	{".noNO", "Norsk"},
	{".plPL", "Polish"},
	{".ptPT", "Português"},
	{".ruRU", "Russian"},
	{".svSE", "Svenska"},
	{".trTR", "Tuerkç"},
};

// Copies at most 63 bytes and then writes the zero byte, so a 100-byte name fills all 64 bytes
// that into must offer.
void CopyCut(char* into, const char* text)
{
	size_t length = strnlen(text, kNameSize - 1);
	memcpy(into, text, length);
	into[length] = '\0';
}

// The folder of the running application's executable; without an application object,
// the folder the programs are installed in.
BPath ApplicationFolder()
{
	app_info info;
	BPath executable, folder;
	if (be_app != nullptr && be_app->GetAppInfo(&info) == B_OK
		&& executable.SetTo(&info.ref) == B_OK && executable.GetParent(&folder) == B_OK)
		return folder;
	folder.SetTo(kDefaultProgramFolder);
	return folder;
}

}  // namespace

ZTLangMenu::ZTLangMenu(const char* title, const char* appName)
	: BMenu(title, B_ITEMS_IN_COLUMN),
	xEntrysFound(0),
	selctedItem(-1),
	ztLocale(nullptr)
{
	AppName = appName != nullptr ? appName : "";
	const char* dot = strchr(AppName.String(), '.');
	// The name is cut at its first dot only if at least three characters stand before it:
	// "Diary.bin" becomes "Diary", while "Ab.bin" stays whole.
	if (dot != nullptr && dot - AppName.String() >= 3)
		AppName.Truncate(int32(dot - AppName.String()));
	ZTLabel::SetModifierReader(&modifiers);
	ztLocale = ZTLabel::getZTLabel(AppName.String());
	if (ztLocale != nullptr)
		LastLng = ztLocale->GetLastLanguage();
	// ScanFolder compares file names with AppName and paths with LastLng, so both are set before
	// it runs.
	ScanFolder();
	ClearList();
	// The separator and "-default" count too, since SetLangFile walks all menu positions: three
	// files give 5.
	xEntrysFound = CountItems();
}

ZTLangMenu::~ZTLangMenu()
{
	diag_printf("\t~ZTLangMenu()\n");
}

void ZTLangMenu::GetNameFor(const char* inklShort, char* into)
{
	if (into == nullptr) {
		diag_printf(" oops no INTO-ADR \n");
		return;
	}
	if (inklShort == nullptr)
		inklShort = "";
	if (inklShort[0] != '\0') {
		for (const LanguageName& language : kLanguageNames) {
			// The search starts at the second character, so a name that is nothing but a suffix is
			// shown as it stands. Case matters and the first fitting row wins: "Diary.deDE" gives
			// "Deutsch".
			if (strstr(inklShort + 1, language.suffix) != nullptr) {
				CopyCut(into, language.name);
				return;
			}
		}
	}
	CopyCut(into, inklShort);
}

void ZTLangMenu::ScanFolder()
{
	diag_printf("ZTLangMenu::ScanFolder()\n");
	xEntrysFound = 0;
	selctedItem = -1;

	BPath appFolder = ApplicationFolder();
	BPath folder(appFolder.Path(), "Dictionaries");
	diag_printf("ZTLangMenu: '%s'\n", folder.Path());
	BDirectory directory(folder.Path());
	status_t status = directory.InitCheck();
	if (status != B_OK) {
		diag_printf("oops: %ld  open error\n", long(status));
		folder.SetTo(appFolder.Path(), "Language/Dictionaries");
		diag_printf("ZTLangMenu: '%s'\n", folder.Path());
		status = directory.SetTo(folder.Path());
	}
	if (status != B_OK) {
		diag_printf("oops: %ld  open error\n", long(status));
		// This item carries no message; it only shows the path that could not be opened.
		AddItem(new BMenuItem(folder.Path(), nullptr));
		return;
	}

	// Counts accepted files only, so in a menu that starts empty it equals the item's position.
	int32 k = 0;
	BEntry entry;
	while (directory.GetNextEntry(&entry) == B_OK) {
		if (!entry.IsFile())
			continue;
		char name[B_FILE_NAME_LENGTH];
		// Only the first AppName.Length() characters count, without regard to case; an empty
		// AppName lets every file through.
		if (entry.GetName(name) != B_OK
			|| strncasecmp(name, AppName.String(), size_t(AppName.Length())) != 0)
			continue;
		BPath path;
		entry.GetPath(&path);
		BFile file(&entry, B_READ_ONLY);
		if (file.InitCheck() != B_OK) {
			diag_printf("..ooops cant open\n");
			continue;
		}
		off_t size = 0;
		file.GetSize(&size);
		diag_printf(": '%s'  %ld Bytes ", name, long(size));
		// The whole file in one piece, as a check that it can be read.
		std::unique_ptr<char[]> data(new (std::nothrow) char[size > 0 ? size_t(size) : 1]);
		ssize_t got = size > 0 && data != nullptr ? file.Read(data.get(), size_t(size)) : -1;
		// An empty file leaves got at -1 and is skipped like one that was read short.
		if (got <= 0 || got != size) {
			diag_printf(" can't read %d ", int(got));
			continue;
		}
		char label[kNameSize];
		GetNameFor(name, label);
		auto* message = new BMessage(kLanguageChosen);
		message->AddInt32("_MenuItem", k);
		message->AddString("_LangFilePath", path.Path());
		auto* item = new BMenuItem(label, message);
		AddItem(item);
		// A part of the path is enough to match. If several files match, each is marked, and
		// selctedItem and InitWithLng keep the last.
		if (LastLng.Length() > 0 && strstr(path.Path(), LastLng.String()) != nullptr) {
			item->SetMarked(true);
			selctedItem = k;
			InitWithLng = path.Path();
			diag_printf("  = last selected ! ");
		}
		k++;
	}
	if (k > 0) {
		AddSeparatorItem();
		auto* message = new BMessage(kLanguageChosen);
		// The separator takes position k, so "-default" stands at k + 1: with three files at 0 to
		// 2 it is item 4.
		message->AddInt32("_MenuItem", k + 1);
		message->AddString("_LangFilePath", "_none");
		auto* item = new BMenuItem("-default", message);
		AddItem(item);
		if (selctedItem < 0)
			item->SetMarked(true);
	}
}

void ZTLangMenu::ClearList()
{
	diag_printf("ZTLangMenu::ClearList()\n");
	if (ztLocale == nullptr) {
		diag_printf(" ZTLabel-Class not installed \n");
		return;
	}
	ztLocale->FillMirrorList(nullptr, true);
	ztLocale->FillDbStrList(nullptr, true);
}

void ZTLangMenu::MirrorThisList(const char* const* charlist)
{
	if (ztLocale == nullptr) {
		diag_printf(" ZTLabel-Class not installed \n");
		return;
	}
	ztLocale->FillMirrorList(charlist, false);
}

void ZTLangMenu::MirrorDbStrList(const char* const* charlist)
{
	if (ztLocale == nullptr) {
		diag_printf(" ZTLabel-Class not installed \n");
		return;
	}
	ztLocale->FillDbStrList(charlist, false);
}

void ZTLangMenu::LoadLangFile(const char* fpath)
{
	if (ztLocale == nullptr) {
		diag_printf(" ZTLabel-Class not installed \n");
		return;
	}
	ztLocale->LoadLangFile(fpath);
	ztLocale->LoadDbLangFile(fpath);
}

void ZTLangMenu::LoadDbLangFile(const char* fpath)
{
	if (ztLocale == nullptr) {
		diag_printf(" ZTLabel-Class not installed \n");
		return;
	}
	ztLocale->LoadDbLangFile(fpath);
}

void ZTLangMenu::SetLangFile(BMessage* msg)
{
	if (msg == nullptr)
		return;
	const char* path = nullptr;
	if (msg->FindString("_LangFilePath", &path) == B_OK && path != nullptr) {
		LastLng = path;
		LoadLangFile(path);
		LoadDbLangFile(path);
	} else
		diag_printf("ZTLangMenu::SetLangFile: _LangFilePath nf.\n");

	int32 chosen = -1;
	if (msg->FindInt32("_MenuItem", &chosen) == B_OK) {
		for (int32 i = 0; i < xEntrysFound; i++) {
			BMenuItem* item = ItemAt(i);
			if (item == nullptr)
				continue;
			// Each item loses its mark before the chosen one gets it, so an index outside the menu
			// leaves nothing marked.
			item->SetMarked(false);
			if (i == chosen) {
				item->SetMarked(true);
				selctedItem = i;
				diag_printf(" Mark Item nr: %ld\n", long(i));
			}
		}
	} else
		diag_printf("ZTLangMenu::SetLangFile: _MenuItem nf.\n");
}
