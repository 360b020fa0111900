/*
 * Pairs a label with a one-line text field, which is a TextInput child. The child reports edits,
 * Enter and loss of focus through _TextChanged, _Committed and _FocusLeft, and these turn into
 * Invoke calls. Text set by the program is wrapped in SetQuiet, so it triggers none of them.
 * fChangedSinceCommit remembers whether an edit is still waiting to be committed.
 */
#include "TextControl.h"

#include <cmath>

#include "ControlLook.h"
#include "Message.h"
#include "TextInput.h"
#include "Window.h"

namespace {

layer::ArchivableRegistration sRegistration("BTextControl", BTextControl::Instantiate);

}  // namespace

// Keyboard navigation stops at the field and not at the control, so B_NAVIGABLE is stripped here
// and stays on the child only if the caller asked for it.
BTextControl::BTextControl(BRect frame, const char* name, const char* label,
	const char* initialText, BMessage* message, uint32 resizingMode, uint32 flags)
	:
	BControl(frame, name, label, message, resizingMode, (flags & ~B_NAVIGABLE) | B_FRAME_EVENTS)
{
	fDivider = label != nullptr ? floorf(Bounds().Width() / 2) : 0;
	auto* input = new layer::TextInput(BRect(0, 0, 10, 10), this);
	fText = input;
	if ((flags & B_NAVIGABLE) == 0)
		fText->SetFlags(fText->Flags() & ~B_NAVIGABLE);
	_LayoutTextView();
	// Without quiet mode the initial text would reach _TextChanged through InsertText and count as
	// an edit.
	input->SetQuiet(true);
	fText->SetText(initialText);
	input->SetQuiet(false);
	AddChild(fText);
}

BTextControl::BTextControl(BMessage* archive)
	:
	BControl(archive)
{
	fDivider = 0;
	if (archive != nullptr)
		archive->FindFloat("_divide", &fDivider);
	auto* input = new layer::TextInput(BRect(0, 0, 10, 10), this);
	fText = input;
	_LayoutTextView();
	const char* text = nullptr;
	if (archive != nullptr && archive->FindString("_text", &text) == B_OK) {
		input->SetQuiet(true);
		fText->SetText(text);
		input->SetQuiet(false);
	}
	AddChild(fText);
}

BTextControl::~BTextControl() = default;

BArchivable* BTextControl::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BTextControl"))
		return nullptr;
	return new BTextControl(archive);
}

void BTextControl::_LayoutTextView()
{
	BRect bounds = Bounds();
	font_height fh;
	fText->GetFontHeight(&fh);
	float lineHeight = ceilf(fh.ascent + fh.descent + fh.leading);
	// The field is one line high plus a margin, but stays inside the control. With bounds 20 high
	// and a 14 pixel line, height is min(18, 16) = 16 and top is 2.
	float height = std::min(bounds.Height() - 2, lineHeight + 2);
	float top = floorf((bounds.Height() - height) / 2);
	BRect frame(fDivider + 3, top, bounds.right - 3, top + height);
	// A divider close to or past the right edge would give a negative width, so the field
	// collapses to zero width instead.
	if (frame.right < frame.left)
		frame.right = frame.left;
	fText->MoveTo(frame.LeftTop());
	fText->ResizeTo(frame.Width(), frame.Height());
	fText->SetTextRect(BRect(1, 1, std::max(1.0f, frame.Width() - 1), frame.Height() - 1));
}

void BTextControl::SetText(const char* text)
{
	auto* input = static_cast<layer::TextInput*>(fText);
	input->SetQuiet(true);
	fText->SetText(text);
	input->SetQuiet(false);
	// Text set by the program counts as committed, so a later loss of focus does not send it.
	fChangedSinceCommit = false;
	if (fText->IsFocus())
		fText->SelectAll();
}

const char* BTextControl::Text() const
{
	return fText->Text();
}

int32 BTextControl::TextLength() const
{
	return fText->TextLength();
}

void BTextControl::SetModificationMessage(BMessage* message)
{
	// The control takes ownership and drops the earlier message. Null turns modification notices
	// off.
	fModificationMessage.reset(message);
}

void BTextControl::SetAlignment(alignment label, alignment text)
{
	fLabelAlign = label;
	fText->SetAlignment(text);
	Invalidate();
}

void BTextControl::GetAlignment(alignment* label, alignment* text) const
{
	if (label != nullptr)
		*label = fLabelAlign;
	if (text != nullptr)
		*text = fText->Alignment();
}

void BTextControl::SetDivider(float position)
{
	fDivider = floorf(position + 0.5f);
	_LayoutTextView();
	Invalidate();
}

void BTextControl::AttachedToWindow()
{
	BControl::AttachedToWindow();
	_LayoutTextView();
	// A control that is already disabled when attached passes that state on to its field here.
	if (!IsEnabled()) {
		fText->MakeEditable(false);
		fText->SetViewColor(ViewColor());
	}
}

void BTextControl::Draw(BRect)
{
	// The label keeps the high colour the control was given.
	const rgb_color labelColor = HighColor();
	BRect bounds = Bounds();
	BRect frame = fText->Frame().InsetByCopy(-1, -1);
	rgb_color base = ViewColor();
	uint32 flags = 0;
	if (!IsEnabled())
		flags |= layer::ControlLook::kDisabled;
	if (fText->IsFocus() && Window() != nullptr && Window()->IsActive())
		flags |= layer::ControlLook::kFocused;
	layer::ControlLook::DrawTextFieldFrame(this, frame, base, flags);
	if (Label() == nullptr || fDivider <= 0) {
		// Draw reads the label colour from the high colour on entry, so both exits must put it
		// back or the next pass would pick up a drawing colour.
		SetHighColor(labelColor);
		return;
	}
	font_height fh;
	GetFontHeight(&fh);
	float width = StringWidth(Label());
	float x = bounds.left;
	if (fLabelAlign == B_ALIGN_RIGHT)
		x = fDivider - width - 3;
	else if (fLabelAlign == B_ALIGN_CENTER)
		x = floorf((fDivider - width) / 2);
	// The label's baseline uses the field's top, its 1 pixel text inset and the rounded ascent,
	// matching the field's own text when both use the same font.
	BPoint caret = fText->Frame().LeftTop();
	float y = caret.y + 1 + ceilf(fh.ascent);
	layer::ControlLook::DrawLabel(this, Label(), BPoint(x, y),
		layer::ControlLook::LabelColor(labelColor, base, flags));
	SetHighColor(labelColor);
}

void BTextControl::MouseDown(BPoint)
{
	// A click that came from the field goes back to it through _Click; other clicks just focus the
	// field.
	if (fTextClickPending) {
		fTextClickPending = false;
		static_cast<layer::TextInput*>(fText)->_Click(fTextClickWhere);
		return;
	}
	if (IsEnabled() && !fText->IsFocus())
		fText->MakeFocus(true);
}

// Routes a click in the field through the control's MouseDown, so an override there sees it too.
// The path is TextInput::MouseDown, _TextClicked, MouseDown, then _Click.
void BTextControl::_TextClicked(BPoint whereInText)
{
	fTextClickPending = true;
	fTextClickWhere = whereInText;
	MouseDown(fText->ConvertToParent(whereInText));
	// Needed when an override does not call the base MouseDown; the stale flag would otherwise
	// replay this click on the next one.
	fTextClickPending = false;
}

void BTextControl::MakeFocus(bool focus)
{
	fText->MakeFocus(focus);
}

void BTextControl::SetEnabled(bool enabled)
{
	if (enabled == IsEnabled())
		return;
	BControl::SetEnabled(enabled);
	fText->MakeEditable(enabled);
	fText->MakeSelectable(enabled);
	fText->SetFlags(enabled ? (fText->Flags() | B_NAVIGABLE) : (fText->Flags() & ~B_NAVIGABLE));
	fText->SetViewColor(enabled ? ui_color(B_DOCUMENT_BACKGROUND_COLOR) : ViewColor());
	fText->SetLowColor(fText->ViewColor());
	fText->Invalidate();
	Invalidate();
}

void BTextControl::SetLabel(const char* label)
{
	BControl::SetLabel(label);
}

void BTextControl::FrameResized(float, float)
{
	_LayoutTextView();
	Invalidate();
}

void BTextControl::GetPreferredSize(float* width, float* height)
{
	font_height fh;
	GetFontHeight(&fh);
	if (width != nullptr)
		*width = std::max(Bounds().Width(), fDivider + 60);
	if (height != nullptr)
		*height = ceilf(fh.ascent + fh.descent + fh.leading) + 7;
}

void BTextControl::SetValue(int32 value)
{
	BControl::SetValue(value);
}

void BTextControl::_TextChanged()
{
	fChangedSinceCommit = true;
	if (fModificationMessage != nullptr)
		Invoke(fModificationMessage.get());
}

void BTextControl::_Committed()
{
	// Cleared before Invoke, so a focus change during the call does not commit the same edit
	// twice.
	fChangedSinceCommit = false;
	Invoke();
}

void BTextControl::_FocusLeft()
{
	// Enter followed by leaving the field therefore invokes once, and leaving an untouched field
	// sends nothing.
	if (fChangedSinceCommit)
		_Committed();
}
