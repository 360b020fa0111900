#ifndef ORV_ZT_LANG_MENU_H
#define ORV_ZT_LANG_MENU_H

#include "Menu.h"
#include "String.h"

class BMessage;
class ZTLabel;

// The "Language" menu: one item per language file of the running application's
// "Dictionaries" folder, a separator and "-default". Choosing an item (message 'ztCL')
// makes the process-wide catalogue load that file; the client refills and relabels.
class ZTLangMenu : public BMenu {
public:
	ZTLangMenu(const char* title, const char* AppName);
	virtual ~ZTLangMenu();

	// The display name of a language file name, into a buffer of 64 bytes.
	virtual void GetNameFor(const char* inklShort, char* into);
	virtual void ScanFolder();
	virtual void ClearList();
	virtual void SetLangFile(BMessage* msg);
	virtual void MirrorThisList(const char* const* charlist);
	virtual void LoadLangFile(const char* fpath);
	virtual void MirrorDbStrList(const char* const* charlist);
	virtual void LoadDbLangFile(const char* fpath);

	BString AppName;
	int32 xEntrysFound;
	int32 selctedItem;
	BString LastLng;
	BString InitWithLng;
	ZTLabel* ztLocale;  // the process-wide catalogue, not owned
};

// The code of a language item's message.
inline constexpr uint32 kLanguageChosen = 'ztCL';

#endif
