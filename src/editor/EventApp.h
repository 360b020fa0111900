#ifndef EVENT_APP_H
#define EVENT_APP_H

#include <memory>
#include <string>

#include "Application.h"
#include "Rect.h"

class BFile;
class BMessage;
class BWindow;
class TEventWindow;
struct entry_ref;

// The editor's settings folder, "Orvane" in the user's settings folder ("" when there is no
// such folder to name).
std::string EditorSettingsFolder();

// The editor program Orvane: prepares its settings folder, the event file type, the
// indexes and the saved queries, and opens one editor window per event.
class TEventApp : public BApplication {
public:
	TEventApp();
	virtual ~TEventApp();

	void MessageReceived(BMessage* message) override;
	void ReadyToRun() override;
	void ArgvReceived(int32 argc, char** argv) override;
	void RefsReceived(BMessage* message) override;
	void AboutRequested() override;
	virtual void CreateQuery(const char* folder, const char* name, const char* predicate);
	virtual void AddToMIME(BMessage* info, const char* title, const char* publicName,
		const char* attributeName, bool extra);
	virtual void CloseAInfoWindow();

	TEventWindow* FindWindow(const entry_ref& ref);
	TEventWindow* NewWindow(entry_ref* ref);

	// The frame of the next window.
	BRect NextFrame() const { return fPosition; }

	bool fHaveWindow = false;
	BRect fPosition;
	std::unique_ptr<BFile> fPrefs;  // written by the last window that closes
	BWindow* AInfoWindow = nullptr;

private:
	void _InstallType();
};

#endif
