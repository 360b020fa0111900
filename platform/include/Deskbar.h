#ifndef _DESKBAR_H
#define _DESKBAR_H

#include "Messenger.h"
#include "Rect.h"
#include "SupportDefs.h"

class BView;

enum deskbar_location {
	B_DESKBAR_TOP,
	B_DESKBAR_BOTTOM,
	B_DESKBAR_LEFT_TOP,
	B_DESKBAR_RIGHT_TOP,
	B_DESKBAR_LEFT_BOTTOM,
	B_DESKBAR_RIGHT_BOTTOM
};

// The panel ("application/x-vnd.Be-TSKB") and the replicants it hosts. Every call is one
// message to the panel, answered before it returns; without a running panel the queries
// find nothing and the changes fail with B_BAD_PORT_ID.
class BDeskbar {
public:
	BDeskbar();
	~BDeskbar();

	bool IsRunning() const;
	BRect Frame() const;
	deskbar_location Location(bool* isExpanded = nullptr) const;

	bool HasItem(int32 id) const;
	bool HasItem(const char* name) const;
	uint32 CountItems() const;
	status_t GetItemInfo(const char* name, int32* id) const;

	// Archives the view and sends the archive; the panel loads the add-on the archive's
	// "add_on" names, instantiates the view and shows it. The caller keeps its view.
	status_t AddItem(BView* archivableView, int32* id = nullptr);

	status_t RemoveItem(int32 id);
	status_t RemoveItem(const char* name);

	BDeskbar(const BDeskbar&) = delete;
	BDeskbar& operator=(const BDeskbar&) = delete;

private:
	status_t _Ask(BMessage* request, BMessage* reply) const;

	BMessenger fMessenger;
};

#endif
