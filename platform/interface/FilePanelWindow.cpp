/*
 * Builds the panel's window and turns its buttons into calls on the panel. A click on Save arrives
 * as kMsgSave and goes to _SaveOrAsk, which either passes the name on at once or opens a question.
 * The answer comes back later as kMsgReplace, so a save can take two trips through
 * MessageReceived. The link to the panel is null once it has been detached; from then on button
 * messages are ignored and the window may really quit.
 */
#include "FilePanelWindow.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Alert.h"
#include "Button.h"
#include "Directory.h"
#include "Entry.h"
#include "FilePanel.h"
#include "Invoker.h"
#include "Message.h"
#include "ScrollView.h"
#include "StringView.h"
#include "TextControl.h"
#include "TextView.h"

namespace layer {

namespace {

const uint32 kMsgSave = B_FOURCC('_', 'F', 'P', 'S');
const uint32 kMsgCancel = B_FOURCC('_', 'F', 'P', 'C');
const uint32 kMsgReplace = B_FOURCC('_', 'F', 'P', 'R');

}  // namespace

FilePanelWindow::FilePanelWindow(BFilePanel* panel, bool modal)
	:
	BWindow(BRect(120, 100, 539, 399), "Save", B_TITLED_WINDOW_LOOK,
		modal ? B_MODAL_APP_WINDOW_FEEL : B_NORMAL_WINDOW_FEEL,
		B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS),
	fPanel(panel)
{
	SetSizeLimits(300, 4000, 200, 4000);
	BRect bounds = Bounds();
	BView* back = new BView(bounds, "_back_", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	back->SetViewUIColor(B_PANEL_BACKGROUND_COLOR);
	AddChild(back);

	fFolder = new BStringView(BRect(10, 8, bounds.right - 10, 24), "folder", "",
		B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
	back->AddChild(fFolder);

	// The scroll view puts its bar beside the list, so the list is narrower by the bar's width. At
	// the starting height of 299 the list ends at 219, the name field spans 231 to 251 and the
	// buttons 263 to 289.
	BRect listFrame(12, 32, bounds.right - 12 - B_V_SCROLL_BAR_WIDTH, bounds.bottom - 80);
	fList = new BTextView(listFrame, "entries", BRect(4, 2, listFrame.Width() - 4, 20),
		B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	fList->MakeEditable(false);
	// Tab passes over the list, which can be read but not edited.
	fList->SetFlags(fList->Flags() & ~B_NAVIGABLE);
	// The scroll view becomes the list's parent, so the list is not added to the back view itself.
	back->AddChild(new BScrollView("entries_scroll", fList, B_FOLLOW_ALL_SIDES, 0, false, true,
		B_FANCY_BORDER));

	fName = new BTextControl(BRect(10, bounds.bottom - 68, bounds.right - 10,
		bounds.bottom - 48), "name", "Save as:", "", nullptr,
		B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM);
	fName->SetDivider(fName->StringWidth("Save as:") + 8);
	back->AddChild(fName);

	// Neither button is given a target, so their messages go to this window.
	fSave = new BButton(BRect(bounds.right - 90, bounds.bottom - 36, bounds.right - 10,
		bounds.bottom - 10), "save", "Save", new BMessage(kMsgSave),
		B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	fCancel = new BButton(BRect(bounds.right - 180, bounds.bottom - 36, bounds.right - 100,
		bounds.bottom - 10), "cancel", "Cancel", new BMessage(kMsgCancel),
		B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	back->AddChild(fCancel);
	back->AddChild(fSave);
	SetDefaultButton(fSave);
	fName->MakeFocus(true);
}

// Reads the whole folder before showing it, since entries come in no promised order. The sort
// compares bytes, so "Zeta" comes before "alpha". A folder that cannot be read gives an empty
// list.
void FilePanelWindow::SetDirectory(const char* path)
{
	fFolder->SetText(path);
	std::vector<std::string> names;
	BDirectory directory(path);
	entry_ref ref;
	while (directory.GetNextRef(&ref) == B_OK) {
		if (ref.name != nullptr)
			names.emplace_back(ref.name);
	}
	std::sort(names.begin(), names.end());
	std::string listing;
	for (const std::string& name : names) {
		if (!listing.empty())
			listing += "\n";
		listing += name;
	}
	fList->SetText(listing.c_str());
}

void FilePanelWindow::SetSaveText(const char* text)
{
	fName->SetText(text);
	// With the text selected, the first key typed replaces the suggested name.
	fName->TextView()->SelectAll();
}

void FilePanelWindow::SetButtonLabel(bool cancel, const char* label)
{
	(cancel ? fCancel : fSave)->SetLabel(label);
}

void FilePanelWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgSave:
			if (fPanel != nullptr && fName->TextLength() > 0)
				_SaveOrAsk(fName->Text());
			return;
		case kMsgReplace:
			// Button 1 of the question is "Replace".
			if (fPanel != nullptr && message->GetInt32("which", 0) == 1)
				fPanel->_SaveRequested(message->GetString("name", ""));
			return;
		case kMsgCancel:
			if (fPanel != nullptr)
				fPanel->_Canceled();
			return;
		default:
			BWindow::MessageReceived(message);
	}
}

void FilePanelWindow::_SaveOrAsk(const char* name)
{
	// Saving over another file loses it: the user says so first.
	std::string folder = fFolder->Text() != nullptr ? fFolder->Text() : "";
	BEntry existing(strchr(name, '/') == nullptr ? (folder + "/" + name).c_str() : "");
	// Asking is for save panels; in other modes an existing name goes straight through.
	if (fPanel->PanelMode() != B_SAVE_PANEL || !existing.Exists()) {
		fPanel->_SaveRequested(name);
		return;
	}
	std::string text = std::string("The file \"") + name
		+ "\" already exists in the specified folder. Do you want to replace it?";
	auto* question = new BAlert(kReplaceTitle, text.c_str(), "Cancel", "Replace", nullptr,
		B_WIDTH_AS_USUAL, B_WARNING_ALERT);
	auto* answer = new BMessage(kMsgReplace);
	// The name travels with the answer, so editing the field while the question is open does not
	// change which name gets saved.
	answer->AddString("name", name);
	// This form of Go returns at once and leaves the window's thread free; the alert adds the
	// number of the pressed button as "which".
	question->Go(new BInvoker(answer, this));
}

bool FilePanelWindow::QuitRequested()
{
	// Closing the window only hides the panel; the panel object owns it.
	if (fPanel != nullptr) {
		// Closing the window counts as a cancel, so the target hears of it as well.
		fPanel->_Canceled();
		return false;
	}
	return true;
}

}  // namespace layer
