#ifndef _MIME_DATABASE_H
#define _MIME_DATABASE_H

#include <functional>
#include <string>
#include <vector>

#include "MimeEntry.h"
#include "SupportDefs.h"

// The files of the type database under /boot/home/config/settings/mime_db: a folder per
// supertype, a file per subtype named by the lower-case subtype, and "@supertype" in the
// folder for the supertype's own properties. Names with "@" are the database's own, since
// no type contains one. Every change is made under one lock file and written to a temporary
// file that is renamed over the entry, so readers never see half an entry. While a group of
// this thread is open (`layer::MimeTypeBatch`), changes wait in it and reads see them.
class MimeDatabase {
public:
	// `type` is a valid type in lower case.
	static status_t Read(const std::string& type, MimeEntry* entry);
	static bool IsInstalled(const std::string& type);
	// Creates the entry when missing; B_FILE_EXISTS when it was there.
	static status_t Install(const std::string& type, const std::string& givenType);
	// Applies `change` to the current entry (a fresh one when missing) and stores it. In a
	// group `change` is kept until the group ends: it holds copies, never references.
	static status_t Update(const std::string& type, const std::string& givenType,
		const std::function<status_t(MimeEntry&)>& change);
	static status_t Remove(const std::string& type);

	static status_t ListSupertypes(std::vector<std::string>* supertypes);
	static status_t ListSubtypes(const std::string& supertype, std::vector<std::string>* types);

	static std::string Folder();

	// The group of this thread: Begin opens or nests, End closes one level; the outermost
	// stores every gathered type, each in one write.
	static void BeginGroup();
	static status_t EndGroup();

private:
	static std::string EntryPath(const std::string& type);
	static status_t ReadStored(const std::string& type, MimeEntry* entry);
	// The stored entry, or a fresh one named `givenType` when it is missing or damaged.
	static status_t ReadForChange(const std::string& type, const std::string& givenType,
		MimeEntry* entry);
	static status_t Write(const std::string& type, const MimeEntry& entry);
};

#endif
