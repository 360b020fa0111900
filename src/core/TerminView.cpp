/*
 * Draws one event as a tile and opens the event on a click. AttachedToWindow compares the window's
 * title with the event's file name and keeps the answer in its_me, which Draw later turns into a
 * yellow ground. Draw paints from back to front: the parent's colour, the highlight, the day
 * marks, the frame, then the text. A tile without a record still gets its ground and frame, but no
 * marks or text.
 */
#include "TerminView.h"

#include <cstring>
#include <string>

#include "ColorDefs.h"
#include "Datum.h"
#include "EvCLink.h"
#include "HandOffs.h"
#include "Window.h"

namespace {

const rgb_color kTileText = {10, 10, 250, 255};

}  // namespace

TerminView::TerminView(BRect frame, const char* name, long dayCount, EvCLink* record,
	bool nextWindowTile, uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags),
	  termptr(record), d_rects(nextWindowTile), its_me(false), d_anz(int32(dayCount))
{
	SetFont(be_bold_font);
	SetFontSize(10);
	SetHighColor(kTileText);
}

TerminView::~TerminView() = default;

void TerminView::AttachedToWindow()
{
	SetViewColor(240, 240, 235);
	SetLowColor(ViewColor());
	its_me = Window() != nullptr && termptr != nullptr && termptr->entr != nullptr
		&& termptr->entr->name != nullptr && strcmp(Window()->Title(), termptr->entr->name) == 0;
	SetHighColor(kTileText);
}

// With a day width of 20, column 2 runs from x 39 to 61, one pixel past the day on both sides. The
// darker fill covers all of it, the white one only 40 to 60, and the difference is the cell's rim.
void TerminView::FillDayCell(int column, float dayWidth)
{
	BRect bounds = Bounds();
	BRect cell(column * dayWidth - 1, bounds.top, (column + 1) * dayWidth + 1, bounds.bottom);
	SetHighColor(tint_color(ViewColor(), B_DARKEN_1_TINT));
	FillRoundRect(cell, 3, 3);
	cell.InsetBy(1, 1);
	SetHighColor(255, 255, 255);
	FillRoundRect(cell, 3, 3);
}

void TerminView::DrawDayMarks()
{
	if (termptr == nullptr || d_anz <= 0)
		return;
	const float dayWidth = Bounds().Width() / float(d_anz);
	// Neither loop below reads the raster's last byte.
	const int rasterEnd = int(sizeof(termptr->m_raster)) - 1;
	if (d_anz > 10) {
		for (int day = 1; day <= d_anz && day + 7 < rasterEnd; day++) {
			if (termptr->m_raster[day + 7] > '0')
				FillDayCell(day, dayWidth);
		}
	} else if (d_anz <= 9) {
		// The week's eight characters from the day before the shown one, one per column.
		for (int i = 0; i < 8 && i + 1 <= d_anz + 2; i++) {
			// With weekday_at 3, column 1 looks at m_raster[10]. An index outside the raster
			// leaves its column unmarked.
			int index = termptr->weekday_at + 7 + i;
			if (index < 0 || index >= rasterEnd)
				continue;
			if (termptr->m_raster[index] > '0')
				FillDayCell(i + 1, dayWidth);
		}
	}
}

void TerminView::Draw(BRect)
{
	BRect bounds = Bounds();
	SetFont(be_bold_font);
	SetFontSize(10);
	// The parent's colour goes down first, so that the corners outside the rounded frame blend
	// into the surroundings.
	SetHighColor(Parent() != nullptr ? Parent()->ViewColor() : ViewColor());
	FillRect(bounds);
	StrokeRect(bounds);

	if (its_me) {
		SetHighColor(245, 245, 100, 200);
		FillRoundRect(bounds.InsetByCopy(1, 1), 3, 3);
	}
	if (!d_rects)
		DrawDayMarks();

	SetHighColor(tint_color(ViewColor(), B_DARKEN_2_TINT));
	StrokeRoundRect(bounds, 4.5, 4.5);

	if (termptr == nullptr)
		return;
	char letter[2] = {'?', '\0'};
	if (termptr->ru_grp >= 0 && termptr->ru_grp < int32(strlen(kRuleGroupLetters)))
		letter[0] = kRuleGroupLetters[termptr->ru_grp];
	SetHighColor(tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_4_TINT));
	DrawString(letter, BPoint(3, 11));

	const char* name = termptr->entr != nullptr && termptr->entr->name != nullptr
		? termptr->entr->name : "";
	const std::string time = Datum(termptr->naTime).Styled(12);
	if (d_rects) {
		SetHighColor(kTileText);
		DrawString(time.c_str(), BPoint(25, 12));
		DrawString(" - ");
		DrawString(name);
		if (termptr->loc_str.size() >= 2) {
			// The font must be set before StringWidth measures the text, because the right-aligned
			// start depends on that width.
			SetFont(be_plain_font);
			SetFontSize(10);
			const char* location = termptr->loc_str.c_str();
			DrawString(location,
				BPoint(bounds.right - 6 - StringWidth(location), bounds.bottom - 3));
		}
	} else {
		// Two light copies, slightly shifted, lie under the dark name and set it off from the day
		// marks.
		SetHighColor(253, 253, 253);
		DrawString(name, BPoint(26, 15));
		DrawString(name, BPoint(27, 14));
		SetHighColor(10, 10, 10);
		DrawString(name, BPoint(25, 14));
		SetFont(be_plain_font);
		SetFontSize(10);
		DrawString(time.c_str(), BPoint(bounds.right - 40, 11));
	}
	SetHighColor(kTileText);
}

void TerminView::MouseDown(BPoint)
{
	if (termptr != nullptr && termptr->entr != nullptr)
		OpenQuery(kQueryFile, termptr->entr.get());
}
