/*
 * Shows a picture whose zones light up under the mouse and act as buttons. MouseMoved finds the
 * zone with ZoneAt and passes it to Highlight, which rebuilds HiImage, records the zone in updrect
 * and invalidates the view; Draw then picks the bitmap by updrect. MouseDown tests the zones by
 * itself and does not depend on what is lit.
 */
#include "EBox.h"

#include "Bitmap.h"
#include "EBoxPicture.h"
#include "HandOffs.h"
#include "Message.h"
#include "Window.h"

namespace {

const BRect kNoZone(-1, -1, 0, 0);
const BPoint kPictureAt(1, 14);
constexpr uint8 kHighlightIndex = 254;
// Bitmap rows are padded to a multiple of four bytes: 69 pixels take (69 + 3) & ~3 = 72.
constexpr int32 kRowBytes = (kEBoxPictureWidth + 3) & ~3;

// The picture in display indexes; the zone's display index becomes the highlight.
std::unique_ptr<BBitmap> MakeImage(int32 highlightedIndex)
{
	const EBoxPixels& picture = EBoxPicture();
	std::vector<uint8> rows(size_t(kRowBytes * kEBoxPictureHeight), 255);
	for (int32 y = 0; y < kEBoxPictureHeight; y++) {
		for (int32 x = 0; x < kEBoxPictureWidth; x++) {
			uint8 index = EBoxDisplayIndex(picture[size_t(y * kEBoxPictureWidth + x)]);
			// Passing -1 matches no index and yields the plain picture.
			if (int32(index) == highlightedIndex)
				index = kHighlightIndex;
			rows[size_t(y * kRowBytes + x)] = index;
		}
	}
	auto image = std::make_unique<BBitmap>(
		BRect(0, 0, kEBoxPictureWidth - 1, kEBoxPictureHeight - 1), B_CMAP8);
	image->SetBits(rows.data(), int32(rows.size()), 0, B_CMAP8);
	return image;
}

}  // namespace

// The zones are picture coordinates moved by kPictureAt: the sheet at (21, 6)-(52, 52) becomes
// (22, 20)-(53, 66).
EBox::EBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags,
	border_style border)
	:
	BBox(frame, name, resizingMode, flags, border),
	BGimage(MakeImage(-1)),
	HiImage(MakeImage(-1)),
	peopleRect(22, 20, 53, 66),
	timeRect(37, 58, 54, 75),
	seditRect(41, 16, 62, 37),
	flipRect(4, 30, 20, 75),
	lastrect(2, 2, 3, 3),
	updrect(kNoZone),
	hystrect(lastrect)
{
	SetViewColor(210, 250, 210, 10);
}

EBox::~EBox() = default;

void EBox::Draw(BRect updateRect)
{
	BBox::Draw(updateRect);
	SetDrawingMode(B_OP_OVER);
	// The lit zone stays lit when the box is redrawn for another reason.
	DrawBitmap(updrect == kNoZone ? BGimage.get() : HiImage.get(), kPictureAt);
	SetDrawingMode(B_OP_COPY);
	ShowTriangle();
}

BRect EBox::ZoneAt(BPoint where) const
{
	// The zones overlap, so the order decides: (45, 60) lies in both clock and sheet and counts as
	// the clock.
	for (const BRect* zone : {&seditRect, &timeRect, &peopleRect, &flipRect}) {
		if (zone->Contains(where))
			return *zone;
	}
	return kNoZone;
}

void EBox::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (dragMessage != nullptr && dragMessage->what == B_SIMPLE_DATA)
		return;
	// Small moves are skipped: after (30, 40) the square spans 27 to 33 and 37 to 43, so (33, 43)
	// is ignored and (34, 40) is looked up.
	if (where.x > 70 || where.y > 80 || where == xHLpt || hystrect.Contains(where))
		return;
	if (transit == B_INSIDE_VIEW || transit == B_ENTERED_VIEW) {
		lastrect = ZoneAt(where);
		Highlight(lastrect);
	}
	xHLpt = where;
	hystrect = BRect(where.x - 3, where.y - 3, where.x + 3, where.y + 3);
}

void EBox::Highlight(BRect zone)
{
	if (zone == updrect)
		return;
	// Zones are recognised by equality, so callers must pass one of the four member rectangles;
	// another one lights nothing.
	int32 index = -1;
	if (zone == flipRect)
		index = EBoxDisplayIndex(EBOX_MARK_CORNER);
	else if (zone == timeRect)
		index = EBoxDisplayIndex(EBOX_MARK_CLOCK);
	else if (zone == seditRect)
		index = EBoxDisplayIndex(EBOX_MARK_PEN);
	else if (zone == peopleRect)
		index = EBoxDisplayIndex(EBOX_MARK_SHEET);
	HiImage = MakeImage(index);
	updrect = zone;
	Invalidate();
}

void EBox::ShowTriangle()
{
	SetHighColor(60, 60, 220);
	if (page == 1)
		FillTriangle(BPoint(4, 50), BPoint(12, 50), BPoint(8, 54));
	else
		FillTriangle(BPoint(4, 58), BPoint(12, 58), BPoint(8, 54));
}

void EBox::MouseDown(BPoint where)
{
	BPoint mouse = where;
	uint32 buttons = 0;
	// This replaces `where` with the current mouse position, which the tests below use in the same
	// order as ZoneAt.
	GetMouse(&mouse, &buttons, false);
	if (seditRect.Contains(mouse))
		OpenQuery(kQueryStyledEdit, nullptr);
	else if (timeRect.Contains(mouse))
		OpenQuery(kQueryTime, nullptr);
	else if (peopleRect.Contains(mouse))
		OpenQuery(kQueryPeople, nullptr);
	else if (flipRect.Contains(mouse) && Window() != nullptr)
		Window()->PostMessage(kEBoxFlipMessage);
}
