#ifndef _NODE_INFO_H
#define _NODE_INFO_H

#include <string>

#include "EntryRef.h"
#include "Mime.h"
#include "MimeType.h"
#include "SupportDefs.h"

class BBitmap;
class BNode;

// The file type, preferred application, application hint and icons of a node, kept in its
// "BEOS:TYPE", "BEOS:PREF_APP", "BEOS:PPATH", "BEOS:L:STD_ICON" and "BEOS:M:STD_ICON"
// attributes.
class BNodeInfo {
public:
	BNodeInfo();
	BNodeInfo(BNode* node);
	virtual ~BNodeInfo();

	status_t SetTo(BNode* node);
	status_t InitCheck() const;

	// `type` holds B_MIME_TYPE_LENGTH bytes; a null type removes the attribute.
	status_t GetType(char* type) const;
	status_t SetType(const char* type);
	status_t GetPreferredApp(char* signature, app_verb verb = B_OPEN) const;
	status_t SetPreferredApp(const char* signature, app_verb verb = B_OPEN);
	status_t GetAppHint(entry_ref* ref) const;
	status_t SetAppHint(const entry_ref* ref);

	// Defined by the interface layer, which has bitmaps; a null icon removes the attribute.
	status_t GetIcon(BBitmap* icon, icon_size which = B_LARGE_ICON) const;
	status_t SetIcon(const BBitmap* icon, icon_size which = B_LARGE_ICON);

	// The icon's pixels: which*which bytes of the 8-bit palette. Null bits or a zero length
	// remove the attribute; any other length is B_BAD_VALUE.
	status_t SetIconBits(const void* bits, size_t length, icon_size which);
	status_t GetIconBits(void* bits, size_t length, icon_size which) const;
	status_t GetIconBits(std::string* bits, icon_size which) const;

private:
	BNodeInfo(const BNodeInfo&) = delete;
	BNodeInfo& operator=(const BNodeInfo&) = delete;

	BNode* fNode;
	status_t fStatus;
};

#endif
