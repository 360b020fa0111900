/*
 * Tries two possible language folders below the program's folder and gives back the first that
 * opens.
 */
#include "DictionariesFolder.h"

#include "Directory.h"
#include "Path.h"

const char* const kDefaultProgramFolder = "/boot/apps/Orvane";

status_t
find_dictionaries_folder(BPath* folder, const char* programFolder)
{
	if (folder == nullptr || programFolder == nullptr)
		return B_BAD_VALUE;
	status_t status = B_ENTRY_NOT_FOUND;
	for (const char* leaf : {"Dictionaries", "Language/Dictionaries"}) {
		BPath path(programFolder, leaf);
		BDirectory directory(path.Path());
		status = directory.InitCheck();
		if (status == B_OK) {
			*folder = path;
			return B_OK;
		}
	}
	// Neither opened: the status is that of the second try, and *folder is unchanged.
	return status;
}
