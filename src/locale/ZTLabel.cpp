/*
 * Keeps the texts a program shows and replaces them with translations from language files. The
 * fill methods must run before the loaders, which only change entries already held. A file load
 * first checks that the file reads in full, then opens it again, passes its pieces through
 * LangLineReader and LangLine to one of the two lists, and records the language in the shared
 * settings. Numbered labels are overwritten in place, while string entries keep their source text
 * beside the translation. The getLabel methods then answer from these lists without touching a
 * file.
 */
#include "ZTLabel.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Diagnostics.h"
#include "DictionariesFolder.h"
#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "InputDefs.h"
#include "LangLine.h"
#include "LangLineReader.h"
#include "LocaleSettings.h"
#include "Path.h"

// Null until getZTLabel makes the instance, and again once that instance is destroyed, so a later
// getZTLabel starts over with empty lists.
ZTLabel* ZTLabel::labelZgr = nullptr;

namespace {

// Owns the process-wide instance; labelZgr only points at it.
std::unique_ptr<ZTLabel> sInstance;
ZTLabel::ModifierReader sModifierReader = nullptr;

// Position of the first case-insensitive occurrence of `needle` in `hay`, or npos.
size_t
FindNoCase(std::string_view hay, std::string_view needle)
{
	if (needle.size() > hay.size())
		return std::string_view::npos;
	for (size_t i = 0; i + needle.size() <= hay.size(); i++) {
		size_t k = 0;
		while (k < needle.size()
			&& std::tolower(static_cast<unsigned char>(hay[i + k]))
				== std::tolower(static_cast<unsigned char>(needle[k]))) {
			k++;
		}
		if (k == needle.size())
			return i;
	}
	return std::string_view::npos;
}

void
AppendFormat(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));

void
AppendFormat(std::string* out, const char* format, ...)
{
	va_list args;
	va_start(args, format);
	va_list again;
	// The measuring pass uses up `args`, so the writing pass needs its own copy.
	va_copy(again, args);
	int length = std::vsnprintf(nullptr, 0, format, args);
	va_end(args);
	if (length > 0) {
		// The extra byte is for the NUL that vsnprintf writes; it is not appended to the text.
		std::vector<char> buffer(size_t(length) + 1);
		std::vsnprintf(buffer.data(), buffer.size(), format, again);
		out->append(buffer.data(), size_t(length));
	}
	va_end(again);
}

}  // namespace


ZTLabel::ZTLabel(const char* AppN)
	:
	Setting4App(AppN != nullptr ? AppN : "")
{
	// Only the code is remembered, no file is loaded here. With nothing stored, the default "LAST"
	// comes back.
	lastLanguage = AskStrSetting(Setting4App.c_str(), "LAST", false);
}


ZTLabel::~ZTLabel()
{
	if (labelZgr == this)
		labelZgr = nullptr;
}


ZTLabel*
ZTLabel::getZTLabel(const char* AppN)
{
	if (labelZgr == nullptr) {
		sInstance = std::make_unique<ZTLabel>(AppN);
		labelZgr = sInstance.get();
	}
	return labelZgr;
}


void
ZTLabel::SetModifierReader(ModifierReader reader)
{
	sModifierReader = reader;
}


void
ZTLabel::ClearMirrorList()
{
	mirrorLabel.clear();
	replacedLabels = 0;
}


void
ZTLabel::ClearDbStrList()
{
	DbStrList.clear();
	replacedDbLabels = 0;
}


void
ZTLabel::DeleteMe()
{
	// Cleared by hand because an object that is not the process-wide instance survives this call.
	ClearMirrorList();
	ClearDbStrList();
	altLangFile.clear();
	Setting4App.clear();
	if (sInstance.get() == this) {
		// Destroys this object: nothing may touch it afterwards.
		sInstance.reset();
	}
}


void
ZTLabel::FillMirrorList(const char* const* mirrorlist, bool clearfirst)
{
	if (clearfirst) {
		ClearMirrorList();
		mirrorListCounter = 0;
		replacedLabels = 0;
	}
	if (mirrorlist == nullptr)
		return;
	for (const char* const* entry = mirrorlist; *entry != nullptr; entry++)
		mirrorLabel.emplace_back(*entry);
	// Counts the whole list: a fill without clearfirst appends, so 180 labels followed by 20 more
	// give 200.
	mirrorListCounter = int32(mirrorLabel.size());
	diag_printf("ZTLabel::FillMirrorList: %ld labels\n", long(mirrorListCounter));
}


void
ZTLabel::FillDbStrList(const char* const* mirrorlist, bool clearfirst)
{
	if (clearfirst) {
		ClearDbStrList();
		DbListCounter = 0;
		replacedDbLabels = 0;
	}
	if (mirrorlist == nullptr)
		return;
	// New entries start with fTrn false, which is what lets ApplyDbLines translate them.
	for (const char* const* entry = mirrorlist; *entry != nullptr; entry++)
		DbStrList.push_back(std::make_unique<DbBString>(*entry, ""));
	DbListCounter = int32(DbStrList.size());
	diag_printf("ZTLabel::FillDbStrList: %ld strings\n", long(DbListCounter));
}


const char*
ZTLabel::getLabel(int nr) const
{
	if (nr < 0 || size_t(nr) >= mirrorLabel.size())
		return notfound.c_str();
	return mirrorLabel[size_t(nr)].c_str();
}


const char*
ZTLabel::getLabel(const char* org) const
{
	if (org == nullptr)
		return notfound.c_str();
	// Searches from the end, so of several translated entries with the same source text the one
	// added last wins. An empty translation shows the source text instead.
	for (auto entry = DbStrList.rbegin(); entry != DbStrList.rend(); ++entry) {
		if ((*entry)->fTrn && (*entry)->orgLab == org)
			return (*entry)->trnLab.empty() ? org : (*entry)->trnLab.c_str();
	}
	return org;
}


const DbBString*
ZTLabel::DbStringAt(int32 index) const
{
	if (index < 0 || size_t(index) >= DbStrList.size())
		return nullptr;
	return DbStrList[size_t(index)].get();
}


std::string
ZTLabel::LanguageCodeOf(const char* path)
{
	if (path == nullptr)
		return std::string();
	// "Orvane.de" gives "de". A dot in a folder name counts as well: "/a.b/German" gives
	// "b/German".
	const char* dot = std::strrchr(path, '.');
	return dot != nullptr ? std::string(dot + 1) : std::string(path);
}


ZTLabel::FileCheck
ZTLabel::CheckLangFile(const char* pathtofile)
{
	// Set even if the checks fail. The loaders open the file again under this name, because the
	// check reads it to its end.
	altLangFile = pathtofile != nullptr ? pathtofile : "";

	off_t size = 0;
	BEntry entry(altLangFile.c_str(), true);
	BFile file(altLangFile.c_str(), B_READ_ONLY);
	if (file.InitCheck() != B_OK) {
		diag_printf("..oops cant open - reset\n");
		// A file that cannot be opened replaces the stored language with "_non"; a short read
		// leaves it alone.
		ResetLanguage();
		return FileCheck::kCantOpen;
	}
	// Anything but a plain file keeps size 0 and so ends as kShortRead.
	if (entry.IsFile() && file.GetSize(&size) != B_OK)
		size = 0;

	// The whole file must read in full; an empty one counts as unreadable.
	off_t total = 0;
	if (size > 0) {
		std::vector<char> chunk(64 * 1024);
		while (total < size) {
			ssize_t got = file.Read(chunk.data(), chunk.size());
			if (got <= 0)
				break;
			total += got;
		}
	}
	if (size <= 0 || total < size) {
		diag_printf(" read error %d ", int(total));
		return FileCheck::kShortRead;
	}
	return FileCheck::kReadable;
}


void
ZTLabel::ResetLanguage()
{
	AskStrSetting(Setting4App.c_str(), "_non", true);
	lastLanguage = "_non";
}


void
ZTLabel::RecordLanguage(const char* pathtofile)
{
	// The full code stays in memory, but the settings keep four characters: "german" is read back
	// as "germ" at the next start.
	lastLanguage = LanguageCodeOf(pathtofile);
	AskStrSetting(Setting4App.c_str(), lastLanguage.c_str(), true);
}


void
ZTLabel::ApplyLabelLines(LangLineReader& reader)
{
	std::string piece;
	while (reader.NextLine(&piece)) {
		LangLine line(piece);
		if (!line.Counts() || !line.HasTranslation())
			continue;
		// Against the current texts, so duplicates change together.
		for (std::string& label : mirrorLabel) {
			// Each changed entry counts, so a text held twice adds 2. Later lines are compared
			// with the translation just written, which makes the order of lines matter.
			if (line.AppliesTo(label)) {
				label = line.Translation();
				replacedLabels++;
			}
		}
	}
}


void
ZTLabel::ApplyDbLines(LangLineReader& reader)
{
	const size_t count = DbStrList.size();
	std::string piece;
	while (reader.NextLine(&piece)) {
		LangLine line(piece);
		if (!line.Counts() || !line.HasTranslation())
			continue;
		for (size_t i = 0; i < count && i < DbStrList.size(); i++) {
			DbBString& entry = *DbStrList[i];
			// The first matching line wins, and a translated entry is skipped by later loads too.
			// Changing to another language therefore needs a fresh fill of the list.
			if (entry.fTrn || !line.MatchesSource(entry.orgLab))
				continue;
			entry.trnLab = line.Translation();
			entry.fTrn = true;
			replacedDbLabels++;
		}
	}
}


void
ZTLabel::LoadLangFile(const char* pathtofile)
{
	replacedLabels = 0;
	if (CheckLangFile(pathtofile) != FileCheck::kReadable)
		return;

	BFile file(altLangFile.c_str(), B_READ_ONLY);
	if (file.InitCheck() != B_OK)
		return;
	// Leaves before RecordLanguage, so a load without labels does not change the stored language.
	if (mirrorLabel.empty()) {
		diag_printf(" Empty List! \n");
		return;
	}
	LangLineReader reader(&file);
	ApplyLabelLines(reader);
	diag_printf("ZTLabel::LoadLangFile: '%s' %ld replaced\n", altLangFile.c_str(),
		long(replacedLabels));
	RecordLanguage(altLangFile.c_str());
}


void
ZTLabel::LoadDbLangFile(const char* pathtofile)
{
	if (CheckLangFile(pathtofile) == FileCheck::kReadable) {
		BFile file(altLangFile.c_str(), B_READ_ONLY);
		if (file.InitCheck() == B_OK) {
			LangLineReader reader(&file);
			ApplyDbLines(reader);
			diag_printf("ZTLabel::LoadDbLangFile: '%s' %ld translated\n", altLangFile.c_str(),
				long(replacedDbLabels));
			RecordLanguage(altLangFile.c_str());
		}
	}
	// Reached after a failed load as well.
	TranslatorDump();
}


int32
ZTLabel::LoadLangData(const char* data, size_t size)
{
	replacedLabels = 0;
	LangLineReader reader(data, size);
	ApplyLabelLines(reader);
	return replacedLabels;
}


int32
ZTLabel::LoadDbLangData(const char* data, size_t size)
{
	// Unlike replacedLabels, this count runs on over several loads, so the result is the
	// difference.
	int32 before = replacedDbLabels;
	LangLineReader reader(data, size);
	ApplyDbLines(reader);
	return replacedDbLabels - before;
}


void
ZTLabel::TranslatorDump()
{
	uint32 held = sModifierReader != nullptr ? sModifierReader() : 0;
	if ((held & (B_COMMAND_KEY | B_OPTION_KEY | B_CONTROL_KEY)) == 0)
		return;
	PrintToStream();
	ExpMissingDbStr();
}


void
ZTLabel::FindLangFile(const char* lpath, const char* ln4Ch)
{
	if (lpath == nullptr || ln4Ch == nullptr)
		return;
	BPath folder;
	status_t status = find_dictionaries_folder(&folder, lpath);
	if (status != B_OK) {
		diag_printf("oops: %ld - can't open\n", long(status));
		return;
	}
	BDirectory directory(folder.Path());
	BEntry entry;
	while (directory.GetNextEntry(&entry) == B_OK) {
		if (!entry.IsFile())
			continue;
		char name[B_FILE_NAME_LENGTH];
		BPath path;
		if (entry.GetName(name) != B_OK || entry.GetPath(&path) != B_OK)
			continue;
		// The code must have something before it in the name: for "de", "Orvane.de" qualifies and
		// "de.txt" does not. An empty code is found at 0 and matches nothing.
		size_t at = FindNoCase(name, ln4Ch);
		if (at == std::string_view::npos || at == 0)
			continue;
		// This second test respects case and looks at the whole path, folder names included.
		if (std::strstr(path.Path(), ln4Ch) == nullptr)
			continue;
		// An unreadable candidate is passed over here, since LoadLangFile would reset the language
		// for it.
		BFile file(path.Path(), B_READ_ONLY);
		if (file.InitCheck() != B_OK)
			continue;
		// The first candidate in directory order ends the search, even if loading it fails.
		LoadLangFile(path.Path());
		return;
	}
}


void
ZTLabel::PrintToStream()
{
	diag_printf("\n- - - - -\n");
	diag_printf("lastLanguage: '%s'\n", lastLanguage.c_str());
	diag_printf(" Setting4App: '%s'\n", Setting4App.c_str());
	diag_printf(" altLangFile: '%s'\n", altLangFile.c_str());
	diag_printf(" mirrorLabel: %4ld Items \t(replaced:%ld)\n", long(mirrorLabel.size()),
		long(replacedLabels));
	diag_printf("   DbStrList: %4ld Items \t(replaced:%ld)\n", long(DbStrList.size()),
		long(replacedDbLabels));
	diag_printf("- - - - -\n");
}


std::string
ZTLabel::MissingStringsPath() const
{
	// The name comes from a language file's path: a separator in it must not lead the
	// export into another folder.
	std::string name = Setting4App + "_" + lastLanguage + "_Missing.txt";
	for (char& c : name) {
		if (c == '/')
			c = '_';
	}
	return "/boot/home/" + name;
}


void
ZTLabel::ExpMissingDbStr()
{
	std::string text = "# - - - missing in: ";
	AppendFormat(&text, "\n# - - - '%s' ", altLangFile.c_str());
	long missing = 0;
	if (!DbStrList.empty()) {
		AppendFormat(&text, "\n# - - - %4ld Items (replaced:%ld)", long(DbStrList.size()),
			long(replacedDbLabels));
		text += "\n# - - - \n";
		for (const auto& entry : DbStrList) {
			if (entry->fTrn)
				continue;
			// The "--" stands after the third quote, where LangLine looks for a translation.
			text += "\"" + entry->orgLab + "\"\t\t\"--\"\n";
			missing++;
		}
		AppendFormat(&text, "# - - - %ld not translated \n", missing);
	}
	if (!mirrorLabel.empty()) {
		text += "\n# - - - all direct Labels: \n";
		// These are the current texts, translated or not. With only two quotes added, a plain
		// label line supplies no translation to a loader.
		for (const std::string& label : mirrorLabel)
			text += "\"" + label + "\"\n";
	}

	BFile file(MissingStringsPath().c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
	if (file.InitCheck() != B_OK) {
		diag_printf("..can't open \n");
		return;
	}
	file.Write(text.data(), text.size());
	diag_printf(" - %ld not translated - \n", missing);
}
