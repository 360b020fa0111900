#ifndef ORV_ZT_LABEL_H
#define ORV_ZT_LABEL_H

#include <memory>
#include <string>
#include <vector>

#include "DbBString.h"
#include "SupportDefs.h"

class LangLineReader;

// The process-wide label catalogue: an index-addressed copy of the label table that a
// language file translates in place, and a list of source texts with translations looked
// up by text. It remembers the last language in the shared locale settings. Unlocked:
// each program uses it from the thread that shows labels.
class ZTLabel {
public:
	explicit ZTLabel(const char* AppN);
	virtual ~ZTLabel();

	virtual void ClearMirrorList();
	virtual void ClearDbStrList();
	// Destroys the process-wide instance (this one, when it is that instance).
	virtual void DeleteMe();
	virtual void PrintToStream();
	// Writes /boot/home/<app>_<language>_Missing.txt.
	virtual void ExpMissingDbStr();
	virtual void LoadLangFile(const char* pathtofile);
	virtual void FillMirrorList(const char* const* mirrorlist, bool clearfirst);
	virtual void LoadDbLangFile(const char* pathtofile);
	virtual void FillDbStrList(const char* const* mirrorlist, bool clearfirst);
	// Loads the first matching language file of "Dictionaries" (or
	// "Language/Dictionaries") below `lpath`.
	virtual void FindLangFile(const char* lpath, const char* ln4Ch);

	// The process-wide instance, made with `AppN` on the first call.
	static ZTLabel* getZTLabel(const char* AppN);

	const char* GetLastLanguage() const { return lastLanguage.c_str(); }
	// Valid until the next fill, clear or load.
	const char* getLabel(int nr) const;
	const char* getLabel(const char* org) const;

	// The lines of a language file already in memory, applied like the file's lines;
	// language and setting stay as they are. Return the replacements made.
	int32 LoadLangData(const char* data, size_t size);
	int32 LoadDbLangData(const char* data, size_t size);

	// The part of `path` after its last "."; the whole path when it has none.
	static std::string LanguageCodeOf(const char* path);
	// The file the missing-strings export writes for this catalogue.
	std::string MissingStringsPath() const;

	// The loader of the string list ends with a diagnostic dump and the missing-strings
	// export while Command, Option or Control is held. The keyboard belongs to the
	// interface layer: the language menu installs a reader of it here; without one no key
	// counts as held.
	using ModifierReader = uint32 (*)();
	static void SetModifierReader(ModifierReader reader);

	const char* Setting4AppName() const { return Setting4App.c_str(); }
	const char* AltLangFile() const { return altLangFile.c_str(); }
	int32 CountLabels() const { return int32(mirrorLabel.size()); }
	int32 CountDbStrings() const { return int32(DbStrList.size()); }
	int32 GetMirrorListCounter() const { return mirrorListCounter; }
	int32 GetDbListCounter() const { return DbListCounter; }
	int32 ReplacedLabels() const { return replacedLabels; }
	int32 ReplacedDbLabels() const { return replacedDbLabels; }
	const DbBString* DbStringAt(int32 index) const;

	ZTLabel(const ZTLabel&) = delete;
	ZTLabel& operator=(const ZTLabel&) = delete;

private:
	enum class FileCheck { kCantOpen, kShortRead, kReadable };
	FileCheck CheckLangFile(const char* pathtofile);
	void ResetLanguage();
	void RecordLanguage(const char* pathtofile);
	void ApplyLabelLines(LangLineReader& reader);
	void ApplyDbLines(LangLineReader& reader);
	void TranslatorDump();

	static ZTLabel* labelZgr;

	std::string lastLanguage = "LAST";
	std::string Setting4App;
	int32 mirrorListCounter = 0;
	int32 DbListCounter = 0;
	int32 replacedLabels = 0;
	int32 replacedDbLabels = 0;
	std::vector<std::string> mirrorLabel;
	std::vector<std::unique_ptr<DbBString>> DbStrList;
	std::string altLangFile = "notset";
	std::string notfound = "-nf-";
};

#endif
