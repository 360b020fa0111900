#ifndef _LAYER_FILE_PANEL_WINDOW_H
#define _LAYER_FILE_PANEL_WINDOW_H

#include "Window.h"

class BButton;
class BFilePanel;
class BStringView;
class BTextControl;
class BTextView;

namespace layer {

// The window of a save panel: the folder, what is in it, a name and Save/Cancel.
class FilePanelWindow : public BWindow {
public:
	FilePanelWindow(BFilePanel* panel, bool modal);

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;

	void SetDirectory(const char* path);
	void SetSaveText(const char* text);
	void SetButtonLabel(bool cancel, const char* label);
	void Detach() { fPanel = nullptr; }

	BTextControl* NameControl() const { return fName; }

	// The title of the question asked before a file is replaced.
	static constexpr const char* kReplaceTitle = "Replace file";

private:
	void _SaveOrAsk(const char* name);

	BFilePanel* fPanel;
	BStringView* fFolder;
	BTextView* fList;
	BTextControl* fName;
	BButton* fSave;
	BButton* fCancel;
};

}  // namespace layer

#endif
