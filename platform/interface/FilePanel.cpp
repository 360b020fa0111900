/*
 * Keeps the settings of a file panel and drives the window that shows them. Calls from outside
 * take the window's lock before touching it, because the window runs in its own thread. In the
 * other direction the window calls _SaveRequested or _Canceled, which send a message to the target
 * and then may hide the window. The window is created with the panel, is hidden and shown again
 * rather than rebuilt, and ends in the destructor.
 */
#include "FilePanel.h"

#include "Application.h"
#include "Directory.h"
#include "Entry.h"
#include "FilePanelWindow.h"
#include "Message.h"
#include "Path.h"
#include "TextControl.h"

// The target and the message are copied, so the caller keeps its own. Without a target the answers
// go to the application. The unnamed bool has no effect.
BFilePanel::BFilePanel(file_panel_mode mode, BMessenger* target, const entry_ref* directory,
	uint32 nodeFlavors, bool, BMessage* message, BRefFilter* filter, bool modal,
	bool hideWhenDone)
	:
	fMode(mode),
	fTarget(target != nullptr ? *target : be_app_messenger),
	fMessage(message != nullptr ? new BMessage(*message) : nullptr),
	fFilter(filter),
	fFlavors(nodeFlavors),
	fHideWhenDone(hideWhenDone),
	fDirectory("/boot/home"),
	fWindow(new layer::FilePanelWindow(this, modal))
{
	fWindow->SetTitle(mode == B_SAVE_PANEL ? "Save" : "Open");
	if (directory != nullptr)
		SetPanelDirectory(directory);
	else
		SetPanelDirectory(fDirectory.c_str());
	// Shown and hidden at will; the window's thread runs from the start.
	fWindow->Hide();
	// The Hide before it cancels this Show on screen, so the looper starts while the window stays
	// hidden until BFilePanel::Show.
	fWindow->Show();
}

BFilePanel::~BFilePanel()
{
	if (fWindow->Lock()) {
		// Detaching comes first so that a message still waiting in the window cannot call into a
		// panel being destroyed. Quit needs the lock and disposes of the window, hence no Unlock.
		fWindow->Detach();
		fWindow->Quit();
	}
}

void BFilePanel::Show()
{
	if (!fWindow->Lock())
		return;
	if (fWindow->IsHidden())
		fWindow->Show();
	fWindow->Activate();
	fWindow->Unlock();
}

void BFilePanel::Hide()
{
	if (!fWindow->Lock())
		return;
	// The WasHidden hook runs just on a real change from shown to hidden, and with the window
	// still locked.
	if (!fWindow->IsHidden()) {
		fWindow->Hide();
		WasHidden();
	}
	fWindow->Unlock();
}

bool BFilePanel::IsShowing() const
{
	if (!fWindow->Lock())
		return false;
	bool showing = !fWindow->IsHidden();
	fWindow->Unlock();
	return showing;
}

void BFilePanel::SendMessage(const BMessenger* target, BMessage* message)
{
	if (target != nullptr && message != nullptr)
		target->SendMessage(message);
}

BWindow* BFilePanel::Window() const
{
	return fWindow;
}

BMessenger BFilePanel::Messenger() const
{
	return fTarget;
}

void BFilePanel::SetTarget(BMessenger target)
{
	fTarget = target;
}

void BFilePanel::SetMessage(BMessage* message)
{
	// Passing null goes back to the plain B_SAVE_REQUESTED message.
	fMessage.reset(message != nullptr ? new BMessage(*message) : nullptr);
}

void BFilePanel::SetSaveText(const char* text)
{
	if (fWindow->Lock()) {
		fWindow->SetSaveText(text);
		fWindow->Unlock();
	}
}

void BFilePanel::SetButtonLabel(file_panel_button button, const char* label)
{
	if (fWindow->Lock()) {
		fWindow->SetButtonLabel(button == B_CANCEL_BUTTON, label);
		fWindow->Unlock();
	}
}

void BFilePanel::SetPanelDirectory(const BEntry* entry)
{
	BPath path;
	if (entry != nullptr && entry->GetPath(&path) == B_OK)
		SetPanelDirectory(path.Path());
}

// The overloads narrow their input step by step, from directory to entry to path. Input that
// cannot be resolved is dropped silently and the current directory stays.
void BFilePanel::SetPanelDirectory(const BDirectory* directory)
{
	BEntry entry;
	if (directory != nullptr && directory->GetEntry(&entry) == B_OK)
		SetPanelDirectory(&entry);
}

void BFilePanel::SetPanelDirectory(const entry_ref* ref)
{
	if (ref != nullptr && ref->Path()[0] != '\0')
		SetPanelDirectory(ref->Path());
}

void BFilePanel::SetPanelDirectory(const char* path)
{
	if (path == nullptr || path[0] == '\0')
		return;
	// The true makes the entry follow links, so a link to a directory is accepted; fDirectory
	// still keeps the path as it was given.
	BEntry entry(path, true);
	if (!entry.Exists() || !entry.IsDirectory())
		return;
	fDirectory = path;
	Refresh();
}

void BFilePanel::GetPanelDirectory(entry_ref* ref) const
{
	if (ref != nullptr)
		get_ref_for_path(fDirectory.c_str(), ref);
}

void BFilePanel::SetHideWhenDone(bool on)
{
	fHideWhenDone = on;
}

bool BFilePanel::HidesWhenDone() const
{
	return fHideWhenDone;
}

void BFilePanel::Refresh()
{
	if (fWindow->Lock()) {
		fWindow->SetDirectory(fDirectory.c_str());
		fWindow->Unlock();
	}
}

status_t BFilePanel::GetNextSelectedRef(entry_ref*)
{
	return B_ENTRY_NOT_FOUND;
}

void BFilePanel::_SaveRequested(const char* name)
{
	// Works on a copy, so that the directory and name of one save do not pile up in the stored
	// message for the next.
	BMessage message(fMessage != nullptr ? *fMessage : BMessage(B_SAVE_REQUESTED));
	entry_ref directory;
	if (get_ref_for_path(fDirectory.c_str(), &directory) == B_OK)
		message.AddRef("directory", &directory);
	message.AddString("name", name);
	SendMessage(&fTarget, &message);
	if (fHideWhenDone && !fWindow->IsHidden()) {
		fWindow->Hide();
		WasHidden();
	}
}

void BFilePanel::_Canceled()
{
	BMessage message(B_CANCEL);
	// Tells the target which request was cancelled, by the code a save would have carried.
	message.AddInt32("old_what", fMessage != nullptr ? int32(fMessage->what)
		: int32(B_SAVE_REQUESTED));
	SendMessage(&fTarget, &message);
	// Cancelling hides the window whatever fHideWhenDone says.
	if (!fWindow->IsHidden()) {
		fWindow->Hide();
		WasHidden();
	}
}
