/*
 * Builds a fixed-size window of sample controls and drives it by messages. The constructor makes
 * the views and then posts a message to the window itself; its handler draws what is pending and
 * either writes a picture and quits or reports where the press button lies. Button and menu
 * messages arrive in MessageReceived(), which prints, takes the picture after a press or opens an
 * alert. _Build() has to run before _Ready(), which relies on the button pointer set there.
 */
#include "GalleryWindow.h"

#include <cstdio>

#include "Alert.h"
#include "Application.h"
#include "Bitmap.h"
#include "Box.h"
#include "Button.h"
#include "CheckBox.h"
#include "MenuBar.h"
#include "MenuField.h"
#include "MenuItem.h"
#include "Message.h"
#include "PNGImage.h"
#include "PopUpMenu.h"
#include "RadioButton.h"
#include "ScrollBar.h"
#include "ScrollView.h"
#include "StringView.h"
#include "TextControl.h"
#include "TextView.h"

namespace {

const uint32 kMsgReady = 'GRdy';
const uint32 kMsgPress = 'GBtn';
const uint32 kMsgAlert = 'GAlr';

}  // namespace

GalleryWindow::GalleryWindow(const char* pngPath, bool report, const char* shotPath)
	:
	BWindow(BRect(80, 60, 679, 459), "Control Gallery", B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS),
	fPngPath(pngPath != nullptr ? pngPath : ""),
	fShotPath(shotPath != nullptr ? shotPath : ""),
	fReport(report)
{
	_Build();
	// Handled after the first frame, which Show() asks for first.
	PostMessage(kMsgReady);
}

void GalleryWindow::_Build()
{
	// Rectangles include both edges: the frame from 80 to 679 and 60 to 459 gives bounds of 0 to
	// 599 and 0 to 399.
	BRect bounds = Bounds();
	auto* bar = new BMenuBar(BRect(0, 0, bounds.right, 15), "bar");
	auto* file = new BMenu("File");
	file->AddItem(new BMenuItem("About", new BMessage(B_ABOUT_REQUESTED)));
	file->AddSeparatorItem();
	file->AddItem(new BMenuItem("Quit", new BMessage(B_QUIT_REQUESTED), 'Q'));
	auto* edit = new BMenu("Edit");
	edit->AddItem(new BMenuItem("Cut", new BMessage(B_CUT), 'X'));
	edit->AddItem(new BMenuItem("Copy", new BMessage(B_COPY), 'C'));
	edit->AddItem(new BMenuItem("Paste", new BMessage(B_PASTE), 'V'));
	auto* format = new BMenu("Date Format");
	// Radio mode keeps one item marked at a time, so marking YMD below sets the starting choice.
	format->SetRadioMode(true);
	format->AddItem(new BMenuItem("YMD", new BMessage('TF_0')));
	format->AddItem(new BMenuItem("MDY", new BMessage('TF_1')));
	format->AddItem(new BMenuItem("DMY", new BMessage('TF_2')));
	format->ItemAt(0)->SetMarked(true);
	edit->AddSeparatorItem();
	edit->AddItem(format);
	bar->AddItem(file);
	bar->AddItem(edit);
	AddChild(bar);

	// Taken from the attached bar rather than assumed to be 15, so the panel follows the height
	// the bar really has. The bottom row still belongs to the bar, hence the + 1: a bottom of 15
	// starts the panel at 16.
	float top = bar->Frame().bottom + 1;
	auto* back = new BView(BRect(0, top, bounds.right, bounds.bottom), "back",
		B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	back->SetViewUIColor(B_PANEL_BACKGROUND_COLOR);
	AddChild(back);

	auto* buttons = new BBox(BRect(10, 10, 200, 150), "buttons");
	buttons->SetLabel("Buttons");
	// Kept in a member because _Ready() needs its position on the screen.
	fPress = new BButton(BRect(10, 22, 100, 46), "press", "Press me", new BMessage(kMsgPress));
	buttons->AddChild(fPress);
	auto* alertButton = new BButton(BRect(10, 56, 100, 80), "alert", "Alert…",
		new BMessage(kMsgAlert));
	buttons->AddChild(alertButton);
	auto* disabled = new BButton(BRect(10, 90, 100, 114), "disabled", "Disabled", nullptr);
	disabled->SetEnabled(false);
	buttons->AddChild(disabled);
	// Sends the same message as "Press me", so either button prints "pressed" when reporting and
	// takes the picture when a shot path is set.
	auto* defaultButton = new BButton(BRect(106, 86, 180, 114), "default", "OK",
		new BMessage(kMsgPress));
	buttons->AddChild(defaultButton);
	back->AddChild(buttons);
	SetDefaultButton(defaultButton);

	auto* choices = new BBox(BRect(210, 10, 400, 150), "choices", B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW | B_FRAME_EVENTS, B_FANCY_BORDER);
	choices->SetLabel("Choices");
	auto* check = new BCheckBox(BRect(10, 22, 180, 40), "noise", "Use Noise", nullptr);
	check->SetValue(B_CONTROL_ON);
	choices->AddChild(check);
	choices->AddChild(new BCheckBox(BRect(10, 44, 180, 62), "start", "Window on Start", nullptr));
	const char* styles[] = {"Month", "Week", "Day"};
	// Rows are 22 apart, with tops at 70, 92 and 114; the last ends at 132, inside the box's
	// height of 140. Radio buttons switch off their siblings, so the three must share this parent.
	// "Day" starts chosen.
	for (int32 i = 0; i < 3; i++) {
		auto* radio = new BRadioButton(BRect(10, 70 + 22 * i, 180, 88 + 22 * i), styles[i],
			styles[i], nullptr);
		if (i == 2)
			radio->SetValue(B_CONTROL_ON);
		choices->AddChild(radio);
	}
	back->AddChild(choices);

	auto* texts = new BBox(BRect(410, 10, 589, 150), "texts", B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW | B_FRAME_EVENTS, B_PLAIN_BORDER);
	texts->SetLabel("String views");
	const alignment aligns[] = {B_ALIGN_LEFT, B_ALIGN_CENTER, B_ALIGN_RIGHT};
	const char* alignNames[] = {"Left", "Centre", "Right"};
	// Tops fall at 24, 44 and 64. The left and right edges are the same for all three, so only the
	// alignment shifts the text.
	for (int32 i = 0; i < 3; i++) {
		auto* label = new BStringView(BRect(10, 24 + 20 * i, 169, 40 + 20 * i), "sv",
			alignNames[i]);
		label->SetAlignment(aligns[i]);
		texts->AddChild(label);
	}
	auto* link = new BStringView(BRect(10, 90, 169, 106), "link", "Orvane 0.942");
	link->SetHighColor(10, 10, 250);
	texts->AddChild(link);
	back->AddChild(texts);

	auto* summary = new BTextControl(BRect(10, 160, 300, 180), "summary", "Summary",
		"New Event", nullptr);
	// The label's own width plus a gap of 8. "Location" takes over this divider instead of
	// measuring its own label, so both text fields start at the same x.
	summary->SetDivider(summary->StringWidth("Summary") + 8);
	back->AddChild(summary);
	auto* location = new BTextControl(BRect(10, 186, 300, 206), "location", "Location", "",
		nullptr);
	location->SetDivider(summary->Divider());
	back->AddChild(location);

	auto* popUp = new BPopUpMenu("Alarm");
	const char* alarms[] = {"nothing to do..", " 5 Minutes", "10 Minutes", " 1 Hour",
		" 1 Day", "look Rules"};
	// Each item carries the same message code, so the code alone does not tell which one was
	// chosen.
	for (const char* alarm : alarms)
		popUp->AddItem(new BMenuItem(alarm, new BMessage(136)));
	popUp->ItemAt(1)->SetMarked(true);
	auto* alarmField = new BMenuField(BRect(310, 160, 470, 182), "alarm", "Alarm", popUp);
	alarmField->SetDivider(alarmField->StringWidth("Alarm") + 8);
	back->AddChild(alarmField);
	// With both flags off the menu has no radio mode and takes no label from a marked item, so its
	// field goes on showing "Group".
	auto* groupMenu = new BPopUpMenu("Group", false, false);
	groupMenu->AddItem(new BMenuItem("Home", nullptr));
	groupMenu->AddItem(new BMenuItem("Work", nullptr));
	back->AddChild(new BMenuField(BRect(480, 160, 589, 182), "group", nullptr, groupMenu));

	// Room for the vertical scroll bar is taken off the right side of both rectangles. With w as
	// the bar's width, the view is 368 - w wide and its text ends at 362 - w, so lines wrap 6
	// short of the edge.
	auto* description = new BTextView(BRect(12, 216, 380 - B_V_SCROLL_BAR_WIDTH, 300),
		"DESCRIPT_TEXT", BRect(2, 2, 362 - B_V_SCROLL_BAR_WIDTH, 82), B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW);
	// The low colour is what text is blended against, so it has to match the view colour or the
	// glyphs would show a different background.
	description->SetViewColor(240, 240, 235);
	description->SetLowColor(240, 240, 235);
	description->SetText("A text view with word wrap: the quick brown fox jumps over the lazy "
		"dog, twice, and then once more so that the lines wrap.\nhttp://example.org/\n"
		"ATTENDEE;\nsomeone@example.org");
	// The scroll view adopts the text view and sizes itself around it, so only the scroll view is
	// added to the panel.
	back->AddChild(new BScrollView("scroll_view", description, B_FOLLOW_ALL_SIDES, 0, false,
		true, B_PLAIN_BORDER));

	auto* readOnly = new BTextView(BRect(392, 216, 589, 300), "readonly",
		BRect(4, 4, 193, 80), B_FOLLOW_NONE, B_WILL_DRAW);
	readOnly->SetText("Read-only, selectable text. Select me.");
	readOnly->MakeEditable(false);
	readOnly->SetViewUIColor(B_PANEL_BACKGROUND_COLOR);
	readOnly->SetLowUIColor(B_PANEL_BACKGROUND_COLOR);
	// The box encloses the text view's rectangle with 2 to spare at the left, top and bottom, but
	// the two are siblings, so the text view keeps panel coordinates.
	auto* frame = new BBox(BRect(390, 214, 589, 302), "frame", B_FOLLOW_NONE,
		B_WILL_DRAW, B_NO_BORDER);
	back->AddChild(frame);
	back->AddChild(readOnly);

	// Without a target the bar scrolls nothing. The proportion makes the thumb cover about a third
	// of the track, and 40 lies within the range 0 to 100.
	auto* scrollBar = new BScrollBar(BRect(10, 314, 380, 314 + B_H_SCROLL_BAR_HEIGHT), "bar",
		nullptr, 0, 100, B_HORIZONTAL);
	scrollBar->SetProportion(0.3f);
	scrollBar->SetValue(40);
	back->AddChild(scrollBar);
	auto* status = new BStringView(BRect(392, 310, 589, 330), "status", "Next: 2009/03/10 09:00");
	status->SetFont(be_bold_font);
	back->AddChild(status);
	// Measured from the panel, whose height depends on the menu bar. The button comes out 80 wide
	// and 24 high, 10 away from the right and bottom edges.
	BRect b = back->Bounds();
	auto* quit = new BButton(BRect(b.right - 90, b.bottom - 34, b.right - 10, b.bottom - 10),
		"quit", "Quit", new BMessage(B_QUIT_REQUESTED), B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
	back->AddChild(quit);
	// Focus belongs to the window, so this waits until the field is attached to it through the
	// panel.
	summary->MakeFocus(true);
}

// A PNG path takes precedence: the application is told to quit whether or not the write succeeded,
// and the ready line is not printed even when reporting is on.
void GalleryWindow::_Ready()
{
	// Draws pending updates now, so the buffer read below holds a finished frame.
	UpdateIfNeeded();
	if (!fPngPath.empty()) {
		status_t status = layer::WritePNG(_Buffer(), fPngPath.c_str());
		if (status != B_OK)
			fprintf(stderr, "cannot write %s\n", fPngPath.c_str());
		be_app->PostMessage(B_QUIT_REQUESTED);
		return;
	}
	if (fReport) {
		// In the button's own coordinates first: a button that keeps its requested 90 by 24 has
		// its centre at (45, 12), which is then moved to screen coordinates.
		BPoint center = fPress->ConvertToScreen(BPoint(fPress->Bounds().Width() / 2,
			fPress->Bounds().Height() / 2));
		printf("ready %d %d\n", int(center.x), int(center.y));
		// Standard output is block-buffered on a pipe, so without the flush a program waiting for
		// this line would not see it yet.
		fflush(stdout);
	}
}

void GalleryWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgReady:
			_Ready();
			return;
		case kMsgPress:
			if (fReport) {
				printf("pressed\n");
				fflush(stdout);
			}
			if (!fShotPath.empty()) {
				// Brings the buffer up to date with whatever the press changed before it is
				// written out.
				UpdateIfNeeded();
				layer::WritePNG(_Buffer(), fShotPath.c_str());
				be_app->PostMessage(B_QUIT_REQUESTED);
			}
			return;
		// Go() with an invoker, even a null one, returns at once, so this window goes on handling
		// messages while the alert is open. The alert deletes itself when it closes.
		case kMsgAlert:
			(new BAlert("Gallery", "An information alert with two buttons.", "Cancel", "OK",
				nullptr, B_WIDTH_AS_USUAL, B_INFO_ALERT))->Go(nullptr);
			return;
		case B_ABOUT_REQUESTED:
			(new BAlert("About", "The control gallery of the Orvane interface layer.", "OK",
				nullptr, nullptr, B_WIDTH_AS_USUAL, B_IDEA_ALERT))->Go(nullptr);
			return;
		default:
			BWindow::MessageReceived(message);
	}
}

bool GalleryWindow::QuitRequested()
{
	// Closing the window alone would leave the application running, so it is asked to quit as
	// well; returning true lets the window go.
	be_app->PostMessage(B_QUIT_REQUESTED);
	return true;
}
