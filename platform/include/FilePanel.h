/*
 * Lets the user pick a place for a file and gives the answer as a message, not as a return value.
 * BFilePanel holds the target, message, filter and folder, while a separate FilePanelWindow
 * reports its buttons back through _SaveRequested and _Canceled. The setters with inline bodies
 * just store a value and leave the window alone.
 */
#ifndef _FILE_PANEL_H
#define _FILE_PANEL_H

#include <memory>
#include <string>

#include "EntryRef.h"
#include "Messenger.h"
#include "StorageDefs.h"

class BDirectory;
class BEntry;
class BMessage;
class BWindow;
struct stat_beos;

namespace layer {
class FilePanelWindow;
}

enum file_panel_mode {
	B_OPEN_PANEL,
	B_SAVE_PANEL
};

enum file_panel_button {
	B_CANCEL_BUTTON,
	B_DEFAULT_BUTTON
};

class BRefFilter {
public:
	virtual ~BRefFilter() = default;
	virtual bool Filter(const entry_ref* ref, void* node, void* stat, const char* mimeType) = 0;
};

// The save panel: a folder, a name and Save/Cancel. Save sends the panel's message
// (B_SAVE_REQUESTED unless another was given) with "directory" (entry_ref) and "name".
class BFilePanel {
public:
	// Every argument has a default and the mode defaults to B_OPEN_PANEL, so a save panel must be
	// asked for by passing B_SAVE_PANEL.
	BFilePanel(file_panel_mode mode = B_OPEN_PANEL, BMessenger* target = nullptr,
		const entry_ref* directory = nullptr, uint32 nodeFlavors = 0,
		bool allowMultipleSelection = true, BMessage* message = nullptr,
		BRefFilter* filter = nullptr, bool modal = false, bool hideWhenDone = true);
	// Destroying fMessage through its unique_ptr needs the complete BMessage, which this header
	// just forward-declares, so the body has to stay out of the header.
	virtual ~BFilePanel();

	void Show();
	void Hide();
	bool IsShowing() const;

	// The empty body lets a subclass override this hook without calling the base.
	virtual void WasHidden() {}
	virtual void SelectionChanged() {}
	virtual void SendMessage(const BMessenger* target, BMessage* message);

	BWindow* Window() const;
	BMessenger Messenger() const;
	BRefFilter* RefFilter() const { return fFilter; }
	file_panel_mode PanelMode() const { return fMode; }

	void SetTarget(BMessenger target);
	void SetMessage(BMessage* message);
	void SetRefFilter(BRefFilter* filter) { fFilter = filter; }
	void SetSaveText(const char* text);
	void SetButtonLabel(file_panel_button button, const char* label);
	void SetNodeFlavors(uint32 flavors) { fFlavors = flavors; }
	void SetPanelDirectory(const BEntry* entry);
	void SetPanelDirectory(const BDirectory* directory);
	void SetPanelDirectory(const entry_ref* ref);
	void SetPanelDirectory(const char* path);
	void GetPanelDirectory(entry_ref* ref) const;
	void SetHideWhenDone(bool on);
	bool HidesWhenDone() const;
	void Refresh();
	void Rewind() {}
	status_t GetNextSelectedRef(entry_ref* ref);

	// Layer: the panel's window reports its buttons.
	void _SaveRequested(const char* name);
	void _Canceled();

private:
	file_panel_mode fMode;
	BMessenger fTarget;
	std::unique_ptr<BMessage> fMessage;
	BRefFilter* fFilter;
	uint32 fFlavors;
	bool fHideWhenDone;
	std::string fDirectory;
	layer::FilePanelWindow* fWindow;
};

#endif
