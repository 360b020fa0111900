/*
 * Shows one line of text, aligned within the view's bounds, and saves or restores it through an
 * archive. The setters store a value and invalidate; Draw then measures the text with the current
 * font, so no cached metrics need to be kept in step.
 */
#include "StringView.h"

#include <cmath>

#include "Message.h"

namespace {

layer::ArchivableRegistration sRegistration("BStringView", BStringView::Instantiate);

}  // namespace

BStringView::BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode,
	uint32 flags)
	:
	BView(frame, name, resizingMode, flags),
	fText(text != nullptr ? text : "")
{
}

BStringView::BStringView(BMessage* archive)
	:
	BView(archive)
{
	const char* text = nullptr;
	// A missing field leaves the member at its default, so incomplete archives still load.
	if (archive != nullptr && archive->FindString("_text", &text) == B_OK && text != nullptr)
		fText = text;
	int32 align = 0;
	if (archive != nullptr && archive->FindInt32("_align", &align) == B_OK)
		fAlignment = alignment(align);
}

BStringView::~BStringView() = default;

BArchivable* BStringView::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BStringView"))
		return nullptr;
	return new BStringView(archive);
}

status_t BStringView::Archive(BMessage* archive, bool deep) const
{
	status_t status = BView::Archive(archive, deep);
	if (status == B_OK) {
		archive->AddString("_text", fText.c_str());
		archive->AddInt32("_align", int32(fAlignment));
	}
	return status;
}

void BStringView::SetText(const char* text)
{
	// Null counts as empty text, and setting equal text causes no redraw.
	std::string value = text != nullptr ? text : "";
	if (value == fText)
		return;
	fText = value;
	Invalidate();
}

void BStringView::SetAlignment(alignment flag)
{
	fAlignment = flag;
	Invalidate();
}

void BStringView::AttachedToWindow()
{
	AdoptParentColors();
	BView::AttachedToWindow();
}

void BStringView::Draw(BRect)
{
	if (fText.empty())
		return;
	BRect bounds = Bounds();
	font_height fh;
	GetFontHeight(&fh);
	float width = StringWidth(fText.c_str());
	float x = bounds.left;
	if (fAlignment == B_ALIGN_RIGHT)
		x = bounds.right - width;
	else if (fAlignment == B_ALIGN_CENTER)
		x = floorf((bounds.left + bounds.right - width) / 2 + 0.5f);
	// Centres the line box, then moves down by the ascent to the baseline. For bounds 0 to 19,
	// ascent 9.2 and descent 2.5 without leading, this is floor((19 - 12) / 2 + 10) = 13.
	float y = floorf((bounds.top + bounds.bottom - ceilf(fh.ascent + fh.descent + fh.leading))
		/ 2 + ceilf(fh.ascent));
	// Over mode leaves the background between the glyphs alone; copy mode is set again afterwards.
	SetDrawingMode(B_OP_OVER);
	DrawString(fText.c_str(), BPoint(x, y));
	SetDrawingMode(B_OP_COPY);
}

void BStringView::GetPreferredSize(float* width, float* height)
{
	font_height fh;
	GetFontHeight(&fh);
	if (width != nullptr)
		*width = ceilf(StringWidth(fText.c_str()));
	if (height != nullptr)
		*height = ceilf(fh.ascent + fh.descent + fh.leading);
}
