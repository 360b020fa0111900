/*
 * Draws a frame around child views, with either a string or a view as its label. TopBorderOffset
 * lowers the top edge to the middle of the label line, and Draw paints the border first and the
 * text over it. Archive and the archive constructor share the field names "_label" and "_style",
 * so both must change together.
 */
#include "Box.h"

#include <cmath>

#include "ControlLook.h"
#include "Message.h"

namespace {

layer::ArchivableRegistration sRegistration("BBox", BBox::Instantiate);

}  // namespace

// B_FRAME_EVENTS is forced on because FrameResized depends on it for repainting.
BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags,
	border_style border)
	:
	BView(frame, name, resizingMode, flags | B_FRAME_EVENTS),
	fBorder(border)
{
	SetFont(be_bold_font);
}

BBox::BBox(BMessage* archive)
	:
	BView(archive),
	fBorder(B_FANCY_BORDER)
{
	const char* label = nullptr;
	if (archive != nullptr && archive->FindString("_label", &label) == B_OK)
		SetLabel(label);
	int32 border = 0;
	if (archive != nullptr && archive->FindInt32("_style", &border) == B_OK)
		fBorder = border_style(border);
}

BBox::~BBox() = default;

BArchivable* BBox::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BBox"))
		return nullptr;
	return new BBox(archive);
}

status_t BBox::Archive(BMessage* archive, bool deep) const
{
	status_t status = BView::Archive(archive, deep);
	if (status == B_OK) {
		// Leaving the field out keeps "no label" distinct from an empty label when the box is
		// restored.
		if (fHasLabel)
			archive->AddString("_label", fLabel.c_str());
		archive->AddInt32("_style", int32(fBorder));
	}
	return status;
}

void BBox::SetBorder(border_style border)
{
	fBorder = border;
	Invalidate();
}

float BBox::TopBorderOffset()
{
	if (!fHasLabel && fLabelView == nullptr)
		return fBorder == B_FANCY_BORDER ? 2 : (fBorder == B_PLAIN_BORDER ? 1 : 0);
	font_height fh;
	GetFontHeight(&fh);
	// Half the line height: ascent 9 and descent 3 put the border 6 below the top.
	return ceilf((fh.ascent + fh.descent) / 2);
}

BRect BBox::InnerFrame()
{
	float border = fBorder == B_FANCY_BORDER ? 2 : (fBorder == B_PLAIN_BORDER ? 1 : 0);
	BRect frame = Bounds().InsetByCopy(border, border);
	if (fHasLabel) {
		font_height fh;
		GetFontHeight(&fh);
		// The label height replaces the border inset at the top and is not added to it.
		frame.top = Bounds().top + ceilf(fh.ascent + fh.descent);
	}
	return frame;
}

void BBox::SetLabel(const char* string)
{
	fHasLabel = string != nullptr;
	fLabel = string != nullptr ? string : "";
	Invalidate();
}

status_t BBox::SetLabel(BView* viewLabel)
{
	// The box owns its label view: the old one is detached and then deleted, so callers must not
	// keep a pointer to it.
	if (fLabelView != nullptr) {
		RemoveChild(fLabelView);
		delete fLabelView;
	}
	fLabelView = viewLabel;
	fHasLabel = false;
	if (viewLabel != nullptr) {
		viewLabel->MoveTo(10, 0);
		// Inserted ahead of the current first child.
		AddChild(viewLabel, ChildAt(0));
	}
	Invalidate();
	return B_OK;
}

const char* BBox::Label() const
{
	return fHasLabel ? fLabel.c_str() : nullptr;
}

void BBox::AttachedToWindow()
{
	AdoptParentColors();
	if (!_HasHighColor())
		_SetDefaultHighColor(ui_color(B_PANEL_TEXT_COLOR));
	BView::AttachedToWindow();
}

void BBox::Draw(BRect)
{
	BRect frame = Bounds();
	float labelTop = TopBorderOffset();
	if (fHasLabel || fLabelView != nullptr)
		frame.top += labelTop;
	rgb_color base = ViewColor();
	rgb_color saved = HighColor();
	switch (fBorder) {
		case B_PLAIN_BORDER:
			layer::ControlLook::DrawBorder(this, frame, base, layer::ControlLook::Border::kPlain);
			break;
		case B_FANCY_BORDER:
			layer::ControlLook::DrawBorder(this, frame, base, layer::ControlLook::Border::kEtched);
			break;
		case B_NO_BORDER:
			break;
	}
	if (fHasLabel && !fLabel.empty()) {
		font_height fh;
		GetFontHeight(&fh);
		float width = StringWidth(fLabel.c_str());
		SetHighColor(base);
		// Erase the border behind the text, 2 units beyond it on each side: a width of 50 clears 8
		// to 62 for text from 10 to 60.
		FillRect(BRect(8, Bounds().top, 8 + width + 4, Bounds().top + ceilf(fh.ascent + fh.descent)));
		layer::ControlLook::DrawLabel(this, fLabel.c_str(),
			BPoint(10, Bounds().top + ceilf(fh.ascent)), saved);
	}
	// The next Draw takes its label colour from the high colour, so it must be put back.
	SetHighColor(saved);
}

void BBox::FrameResized(float, float)
{
	Invalidate();
}
