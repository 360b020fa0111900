/*
 * Sorts the caller's alarm records by the time left and shows the eligible ones as tiles in a new
 * window with one closing button. The window is sized last, because its height depends on how many
 * records became tiles. Sorting and display both count from the same nowSecs.
 */
#include "NextWindow.h"

#include <algorithm>
#include <string>
#include <vector>

#include "AppDefs.h"
#include "Button.h"
#include "EvCLink.h"
#include "LabelTable.h"
#include "List.h"
#include "Message.h"
#include "View.h"
#include "Window.h"

BRect next24rect(80, 180, 380, 340);

namespace {

// Seconds until the alarm; a time of day already past today counts as tomorrow.
long SecondsLeft(const EvCLink* record, unsigned long nowSecs)
{
	// Signed before subtracting, as an unsigned difference would wrap. At 82800, an alarm at 3600
	// gives -79200, and adding 86400 leaves 7200 seconds.
	long left = long(record->execSec) - long(nowSecs);
	return left < 0 ? left + 86400 : left;
}

void SortBySecondsLeft(BList* list, unsigned long nowSecs)
{
	std::vector<EvCLink*> records;
	for (int32 i = 0; i < list->CountItems(); i++)
		records.push_back(static_cast<EvCLink*>(list->ItemAt(i)));
	// Null entries go last, and records with equal time left keep their order.
	std::stable_sort(records.begin(), records.end(), [nowSecs](EvCLink* a, EvCLink* b) {
		if (a == nullptr || b == nullptr)
			return a != nullptr;
		return SecondsLeft(a, nowSecs) < SecondsLeft(b, nowSecs);
	});
	// Only the pointers change places; the list keeps its length.
	for (int32 i = 0; i < int32(records.size()); i++)
		list->ReplaceItem(i, records[size_t(i)]);
}

}  // namespace

BWindow* ShowNextWindow(BList* list, unsigned long nowSecs)
{
	if (list == nullptr)
		return nullptr;
	auto* window = new BWindow(next24rect, "Orvane_NextWin", B_MODAL_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL, B_NOT_RESIZABLE | B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE);
	auto* view = new BView(window->Bounds(), "view", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	view->SetFont(be_plain_font);
	view->SetFontSize(8);
	view->SetViewColor(232, 232, 232);
	window->AddChild(view);

	SortBySecondsLeft(list, nowSecs);
	int rows = 0;
	for (int32 i = 0; i < list->CountItems(); i++) {
		auto* record = static_cast<EvCLink*>(list->ItemAt(i));
		// rows counts tiles, not list positions, so a skipped record leaves no gap.
		if (record == nullptr || record->rDays < 0)
			continue;
		record->ev_visib = 1;
		record->ru_grp = record->execSec < nowSecs ? 8 : 7;
		record->AddAsChildView(view, rows, 7, true);
		rows++;
	}

	const float width = next24rect.Width();
	// Three tiles give 3 * 28.5 + 40 = 125.5.
	const float height = float(rows) * 28.5f + 40;
	std::string label = rows > 0 ? std::string(" OK ") : std::string(" 0 ") + getLabel(kLabelItemsToday);
	auto* button = new BButton(BRect(0, 0, 10, 10), "exit", label.c_str(),
		new BMessage(B_QUIT_REQUESTED));
	button->ResizeToPreferred();
	button->MoveTo(width - 20 - button->Bounds().Width(), height - 30);
	view->AddChild(button);
	// The quit message goes to the window itself, so the button closes it.
	button->SetTarget(window);

	window->ResizeTo(width, height);
	view->ResizeTo(width, height);
	// Comes last because it starts the window's own thread; later changes to its views need the
	// window locked.
	window->Show();
	return window;
}
