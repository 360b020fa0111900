/*
 * Measures what a complete form window costs on a headless display, once from showing it to its
 * first frame and once for a full redraw. Both benchmarks build the same form, show it, and wait
 * for the window's own thread through the layer's sync call, because drawing does not happen in
 * the calling thread. Views are touched only under the window's lock, and the lock is released
 * before waiting so that the window can draw. Each window ends through Quit, which also deletes
 * the views attached to it.
 */
#include <benchmark/benchmark.h>

#include "Box.h"
#include "Button.h"
#include "CheckBox.h"
#include "InterfaceTesting.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "Message.h"
#include "PopUpMenu.h"
#include "RadioButton.h"
#include "ScrollView.h"
#include "StringView.h"
#include "TextControl.h"
#include "TextView.h"
#include "Window.h"

namespace {

// The event editor's 570 x 276 form: twenty controls in a framed box.
BWindow* MakeForm()
{
	auto* window = new BWindow(BRect(100, 100, 669, 375), "form", B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
	// This view has to stay the window's first child: the redraw benchmark fetches it by index 0
	// and invalidates it to repaint the form.
	auto* back = new BView(window->Bounds(), "EventView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	back->SetViewColor(232, 232, 232);
	window->AddChild(back);
	// Insetting by -1 makes the box one pixel larger than its parent on each side, so its border
	// falls outside the visible area.
	auto* box = new BBox(back->Bounds().InsetByCopy(-1, -1), "box", B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW | B_FRAME_EVENTS, B_PLAIN_BORDER);
	back->AddChild(box);
	box->AddChild(new BTextControl(BRect(80, 10, 248, 28), "start", "Start", "2009/03/10 09:00",
		nullptr));
	box->AddChild(new BTextControl(BRect(261, 10, 426, 28), "end", "End", "2009/03/10 10:00",
		nullptr));
	auto* alarm = new BPopUpMenu("Alarm");
	for (const char* label : {"nothing to do..", " 5 Minutes", "10 Minutes", " 1 Hour"})
		alarm->AddItem(new BMenuItem(label, new BMessage(136)));
	// The menu keeps the default radio mode and label from the marked item, so marking index 1
	// makes the field show " 5 Minutes".
	alarm->ItemAt(1)->SetMarked(true);
	box->AddChild(new BMenuField(BRect(436, 8, 556, 30), "alarm", nullptr, alarm));
	box->AddChild(new BTextControl(BRect(80, 40, 560, 58), "summary", "Summary", "New Event",
		nullptr));
	auto* text = new BTextView(BRect(15, 95, 543, 165), "DESCRIPT_TEXT", BRect(1, 1, 525, 69),
		B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	text->SetText("Dentist appointment, bring the forms.\nhttp://example.org/");
	// The scroll view takes the text view as its target and child, so only the scroll view is
	// added to the box.
	box->AddChild(new BScrollView("scroll_view", text, B_FOLLOW_ALL_SIDES, 0, false, true,
		B_PLAIN_BORDER));
	box->AddChild(new BStringView(BRect(90, 74, 190, 92), "Desciption", "Description"));
	box->AddChild(new BTextControl(BRect(10, 180, 250, 198), "location", "Location", "",
		nullptr));
	box->AddChild(new BButton(BRect(267, 178, 340, 201), "bUrl", "open Url", nullptr));
	box->AddChild(new BButton(BRect(355, 178, 430, 201), "bMail", "Mailing", nullptr));
	// With both flags false, the menu neither marks a chosen item nor takes it as its label; the
	// text control added to the same row carries the value instead.
	auto* groups = new BPopUpMenu("Group", false, false);
	groups->AddItem(new BMenuItem("Home", nullptr));
	box->AddChild(new BMenuField(BRect(12, 210, 252, 230), "fieldA", nullptr, groups));
	box->AddChild(new BTextControl(BRect(80, 210, 252, 230), "group", nullptr, "Home", nullptr));
	auto* categories = new BPopUpMenu("Categorie", false, false);
	categories->AddItem(new BMenuItem("Private", nullptr));
	box->AddChild(new BMenuField(BRect(268, 210, 560, 228), "fieldB", nullptr, categories));
	box->AddChild(new BTextControl(BRect(360, 210, 560, 230), "categorie", nullptr, "",
		nullptr));
	box->AddChild(new BCheckBox(BRect(440, 74, 560, 92), "check", "Use Noise", nullptr));
	box->AddChild(new BRadioButton(BRect(440, 236, 500, 252), "r1", "Month", nullptr));
	box->AddChild(new BRadioButton(BRect(500, 236, 560, 252), "r2", "Day", nullptr));
	box->AddChild(new BButton(BRect(10, 240, 90, 263), "door", "Change", nullptr));
	box->AddChild(new BStringView(BRect(100, 241, 380, 260), "fSV", "Next: 2009/03/10 09:00"));
	box->AddChild(new BStringView(BRect(390, 241, 430, 254), "fTs", "wait"));
	return window;
}

void ShowToFirstFrame(benchmark::State& state)
{
	layer::UseHeadlessDisplay();
	for (auto _ : state) {
		// Building the form and tearing it down stay outside the timing; only Show and the wait
		// for the frame are measured.
		state.PauseTiming();
		BWindow* window = MakeForm();
		state.ResumeTiming();
		window->Show();
		layer::SyncWindow(window);
		state.PauseTiming();
		// Without this check, a window that never drew would pass as a very fast one.
		if (layer::WindowFrameCount(window) < 1)
			state.SkipWithError("no frame drawn");
		// Quit must be called with the window locked. It destroys the window, so the pointer is
		// not used afterwards.
		if (window->Lock())
			window->Quit();
		state.ResumeTiming();
	}
}
// Wall time is used because the drawing runs in the window's thread, which the CPU time of the
// benchmark's own thread would not show.
BENCHMARK(ShowToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void Redraw(benchmark::State& state)
{
	layer::UseHeadlessDisplay();
	BWindow* window = MakeForm();
	window->Show();
	// The first frame is finished before the loop starts, so it does not count as a redraw.
	layer::SyncWindow(window);
	BView* top = window->ChildAt(0);
	for (auto _ : state) {
		// Invalidate only marks the view for drawing; the sync after the unlock waits for the
		// result.
		if (window->Lock()) {
			top->Invalidate();
			window->Unlock();
		}
		layer::SyncWindow(window);
	}
	if (window->Lock())
		window->Quit();
}
BENCHMARK(Redraw)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
