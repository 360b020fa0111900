/*
 * Builds the view's pop-up menu, keeps its labels in the current language and opens it on a mouse
 * press. A constructor runs Init, which creates the whole menu tree once; attaching to a window
 * then aims the items at that window and sets their labels again. Later changes of language only
 * relabel existing items, so the item pointers kept by the view must stay valid as long as the
 * menu does. A view may also exist without a menu, and the methods used after construction allow
 * for that.
 */
#include "EventLView.h"

#include <cstring>

#include "Diagnostics.h"
#include "Entry.h"
#include "EventFile.h"
#include "InterfaceDefs.h"
#include "LabelTable.h"
#include "MenuItem.h"
#include "Message.h"
#include "PopUpMenu.h"
#include "Window.h"
#include "ZTLangMenu.h"

namespace {

// Walks the menu depth first. An item that opens a submenu is not targeted itself, only what lies
// below it, and separators are passed over because they carry no message.
void TargetTree(BMenu* menu, const BMessenger& target)
{
	if (menu == nullptr)
		return;
	for (int32 i = 0; i < menu->CountItems(); i++) {
		BMenuItem* item = menu->ItemAt(i);
		if (item->Submenu() != nullptr)
			TargetTree(item->Submenu(), target);
		else if (item->Message() != nullptr)
			item->SetTarget(target);
	}
}

}  // namespace

EventLView::EventLView(BRect frame, const char* name)
	: BView(frame, name, B_FOLLOW_ALL, B_WILL_DRAW | B_PULSE_NEEDED),
	fLangMenu(nullptr),
	fNewItem(nullptr), fCountdownItem(nullptr), fRescanItem(nullptr), fWarnItem(nullptr),
	fQueryMenu(nullptr), fQueryItems{}, fRemoveItem(nullptr), fBootItem(nullptr),
	fWorkspaceMenu(nullptr), fCurrentItem(nullptr), fNoiseItem(nullptr), fAboutItem(nullptr)
{
	rgb_color background = tint_color(ui_color(B_MENU_BACKGROUND_COLOR), B_DARKEN_1_TINT);
	SetViewColor(background);
	SetLowColor(background);
	SetFont(be_bold_font);
	SetFontSize(8);
	// A view with this name gets no menu: fPopUp and the item pointers stay null. Any other name,
	// or none, builds it at once.
	if (name == nullptr || strcmp(name, "Tesvar") != 0)
		Init();
}

EventLView::EventLView(BMessage* archive)
	: BView(archive),
	fLangMenu(nullptr),
	fNewItem(nullptr), fCountdownItem(nullptr), fRescanItem(nullptr), fWarnItem(nullptr),
	fQueryMenu(nullptr), fQueryItems{}, fRemoveItem(nullptr), fBootItem(nullptr),
	fWorkspaceMenu(nullptr), fCurrentItem(nullptr), fNoiseItem(nullptr), fAboutItem(nullptr)
{
	SetResizingMode(B_FOLLOW_ALL);
	// SetFlags replaces the whole mask, so the flags restored from the archive are merged in.
	SetFlags(Flags() | B_WILL_DRAW);
	Init();
}

// Deleting the pop-up also deletes the items and submenus added to it, so the raw pointers must
// never be deleted separately.
EventLView::~EventLView() = default;

void EventLView::Init()
{
	// The language is set up first because the getLabel calls below supply the texts the items are
	// created with.
	fLangMenu = new ZTLangMenu("Language", "Orvane");
	fLangMenu->MirrorThisList(eLabel);
	if (fLangMenu->InitWithLng.Length() > 6)
		fLangMenu->LoadLangFile(fLangMenu->InitWithLng.String());

	fPopUp = std::make_unique<BPopUpMenu>("PopUpEMenu", false, false, B_ITEMS_IN_COLUMN);
	fPopUp->SetFont(be_plain_font);

	fNewItem = new BMenuItem(getLabel(kLabelNewEvent), new BMessage(kMsgNewEvent));
	fPopUp->AddItem(fNewItem);
	fPopUp->AddSeparatorItem();
	fCountdownItem = new BMenuItem(getLabel(kLabelCountdown), new BMessage(kMsgCountdown));
	fPopUp->AddItem(fCountdownItem);
	fRescanItem = new BMenuItem(getLabel(kLabelRescan), new BMessage(kMsgRescan));
	fPopUp->AddItem(fRescanItem);
	fWarnItem = new BMenuItem(getLabel(kLabelQueryActive), new BMessage(kMsgQuery6));
	fPopUp->AddItem(fWarnItem);

	BEntry home("/boot/home");
	// When this test fails, fQueryMenu and fQueryItems stay null, which is why LanguageChanged
	// checks the menu before touching them.
	if (IsUserEvent(&home)) {
		fQueryMenu = new BMenu(getLabel(kLabelOpenQuery));
		static const char* const kBuiltWith[5] = {"Aktiv", "Idle", "Url", "Mail", "Rule"};
		for (int32 i = 0; i < 5; i++) {
			// The message codes from kMsgQuery1 must be consecutive. These fixed texts last only
			// until LanguageChanged replaces them.
			fQueryItems[i] = new BMenuItem(kBuiltWith[i], new BMessage(kMsgQuery1 + uint32(i)));
			fQueryMenu->AddItem(fQueryItems[i]);
		}
		fPopUp->AddItem(fQueryMenu);
	}
	fPopUp->AddSeparatorItem();
	fRemoveItem = new BMenuItem(getLabel(kLabelRemoveFromDeskbar), new BMessage(kMsgRemove));
	fPopUp->AddItem(fRemoveItem);
	fPopUp->AddSeparatorItem();
	fBootItem = new BMenuItem(getLabel(kLabelBootScript), new BMessage(kMsgBootScript));
	fPopUp->AddItem(fBootItem);

	fWorkspaceMenu = new BMenu(getLabel(kLabelOnWorkspace));
	fCurrentItem = new BMenuItem(getLabel(kLabelCurrent), new BMessage(kMsgWorkspaceCurrent));
	fWorkspaceMenu->AddItem(fCurrentItem);
	int32 workspaces = count_workspaces();
	for (int32 n = 1; n <= 9; n++) {
		// Entries 1 to 6 are present however few workspaces exist; 7 to 9 need that many. With 8
		// workspaces, n = 8 passes (8 <= 7 is false) and n = 9 stops the loop.
		if (n > 6 && workspaces <= n - 1)
			break;
		// Room for one digit and the terminator, so the loop cannot go past 9 as it stands.
		char label[2] = {char('0' + n), '\0'};
		fWorkspaceMenu->AddItem(new BMenuItem(label, new BMessage(kMsgWorkspace1 + uint32(n - 1))));
	}
	fPopUp->AddItem(fWorkspaceMenu);
	fNoiseItem = new BMenuItem(getLabel(kLabelUseNoise), new BMessage(kMsgNoise));
	fPopUp->AddItem(fNoiseItem);
	fPopUp->AddSeparatorItem();
	fAboutItem = new BMenuItem(getLabel(kLabelAbout), new BMessage(kMsgAbout));
	fPopUp->AddItem(fAboutItem);
	fPopUp->AddSeparatorItem();
	fPopUp->AddItem(fLangMenu);
}

void EventLView::TargetMenus(const BMessenger& target)
{
	TargetTree(fPopUp.get(), target);
}

void EventLView::AttachedToWindow()
{
	BView::AttachedToWindow();
	// Alone, the menu's items go to the window that holds the view.
	if (fPopUp != nullptr && Window() != nullptr)
		TargetMenus(BMessenger(Window()));
	// Virtual, so a derived view's own relabelling runs on attaching too.
	LanguageChanged();
}

void EventLView::LanguageChanged()
{
	if (fPopUp == nullptr)
		return;
	fNewItem->SetLabel(getLabel(kLabelNewEvent));
	fCountdownItem->SetLabel(getLabel(kLabelCountdown));
	fRescanItem->SetLabel(getLabel(kLabelRescan));
	fRemoveItem->SetLabel(getLabel(kLabelRemoveFromDeskbar));
	fAboutItem->SetLabel(getLabel(kLabelAbout));
	fNoiseItem->SetLabel(getLabel(kLabelUseNoise));
	fWarnItem->SetLabel(getLabel(kLabelQueryWarn));
	fBootItem->SetLabel(getLabel(kLabelBootScript));
	if (fQueryMenu != nullptr) {
		if (fQueryMenu->Superitem() != nullptr)
			fQueryMenu->Superitem()->SetLabel(getLabel(kLabelOpenQuery));
		for (int32 i = 0; i < 5; i++)
			fQueryItems[i]->SetLabel(getLabel(kLabelQueryActive + i));
	}
}

void EventLView::MouseDown(BPoint where)
{
	if (fPopUp == nullptr)
		return;
	uint32 buttons = 0;
	BMessage* current = Window() != nullptr ? Window()->CurrentMessage() : nullptr;
	// The press being handled tells which buttons were down; the mouse is polled only when there
	// is no such message or it lacks the field.
	if (current == nullptr || current->FindInt32("buttons", reinterpret_cast<int32*>(&buttons))
		!= B_OK) {
		BPoint ignored;
		GetMouse(&ignored, &buttons, false);
	}
	if ((buttons & (B_PRIMARY_MOUSE_BUTTON | B_SECONDARY_MOUSE_BUTTON)) == 0)
		return;
	// Opens asynchronously, so the window's thread is not held while the menu is up; the chosen
	// item's message goes to the target set earlier.
	fPopUp->Go(ConvertToScreen(where), true, false, true);
}

void EventLView::Pulse()
{
	diag_printf("rf Pulse\n");
}
