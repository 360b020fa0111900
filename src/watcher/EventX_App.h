#ifndef EVENT_X_APP_H
#define EVENT_X_APP_H

#include "Application.h"

// The watcher program: puts its replicant into the Deskbar and quits, or, when the Deskbar
// does not take it, keeps a small window of its own. At its end it tries the Deskbar once
// more.
class EventX_App : public BApplication {
public:
	EventX_App();
	virtual ~EventX_App();

	void MessageReceived(BMessage* message) override;

	void BuildDeskApp();
	bool LoadToDeskbar();
	bool LoadInDeskbar();
	void Usage();
};

#endif
