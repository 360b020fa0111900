#ifndef ORV_DICTIONARIES_FOLDER_H
#define ORV_DICTIONARIES_FOLDER_H

#include "SupportDefs.h"

class BPath;

// Where the programs are installed. Stands in for the running program's own folder until
// the application layer can tell it.
extern const char* const kDefaultProgramFolder;

// The language folder of a program: "Dictionaries" in its folder, or else
// "Language/Dictionaries". B_OK when one of them is a folder that opens.
status_t find_dictionaries_folder(BPath* folder, const char* programFolder = kDefaultProgramFolder);

#endif
