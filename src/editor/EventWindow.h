#ifndef EVENT_WINDOW_H
#define EVENT_WINDOW_H

#include <memory>
#include <string>

#include "Window.h"

class BFilePanel;
class BList;
class BMenuBar;
class BMenuItem;
class TEventView;
class ZTLangMenu;
struct entry_ref;

// The save panel's proposal for an event: the summary with every "/" made "-", cut to the
// longest start of at most 255 bytes that ends on a whole UTF-8 character.
std::string SaveAsName(const char* summary);

// The window in which one event is edited: the menu bar above the event's form, the save
// panel, and the routing of menu commands.
class TEventWindow : public BWindow {
public:
	TEventWindow(BRect frame, const char* title, entry_ref* ref);
	virtual ~TEventWindow();

	void MessageReceived(BMessage* message) override;
	bool QuitRequested() override;
	void MenusBeginning() override;
	virtual void ZTLanguageChanged(BMessage* message);
	virtual void LanguageChanged();

	void SetTimeFormat(int32 format, BMessage* msg);
	void DefaultName(char* buffer);
	void SetField(int32 field, const char* text);
	void SaveAs();

	TEventView* View() const { return fView; }
	// The file shown (null for an unsaved event); read with the window locked.
	const entry_ref* Ref() const { return fRef.get(); }
	BFilePanel* SavePanel() const { return fPanel.get(); }

private:
	void _BuildMenus();
	void _CreateFile(BMessage* message);
	void _StorePosition();
	BRect _ViewFrame() const;

	std::unique_ptr<BFilePanel> fPanel;
	BMenuBar* menu_bar = nullptr;
	BMenuItem* fCopy = nullptr;
	BMenuItem* fCut = nullptr;
	BMenuItem* fPaste = nullptr;
	BMenuItem* fRevert = nullptr;
	BMenuItem* fSave = nullptr;
	BMenuItem* fWarn = nullptr;
	TEventView* fView = nullptr;
	BView* fOver = nullptr;
	ZTLangMenu* ztlm = nullptr;
	std::unique_ptr<entry_ref> fRef;
	std::unique_ptr<BList> wList;
};

#endif
