/*
 * Adapts the general text view to a single-line field and reports to the owning control. Clicks
 * take a detour through the control and return in _Click, while edits are reported after the text
 * has changed.
 */
#include "TextInput.h"

#include "TextControl.h"

namespace layer {

TextInput::TextInput(BRect frame, BTextControl* control)
	:
	BTextView(frame, "_input_", BRect(1, 1, frame.Width() - 1, frame.Height() - 1),
		B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE),
	fControl(control)
{
	SetWordWrap(false);
}

void TextInput::KeyDown(const char* bytes, int32 numBytes)
{
	switch (bytes[0]) {
		case B_ENTER:
			fControl->_Committed();
			SelectAll();
			return;
		// Skips BTextView, which would insert a tab character, and leaves the key to the plain
		// view.
		case B_TAB:
			BView::KeyDown(bytes, numBytes);
			return;
		default:
			BTextView::KeyDown(bytes, numBytes);
	}
}

void TextInput::MakeFocus(bool focus)
{
	if (focus == IsFocus())
		return;
	BTextView::MakeFocus(focus);
	if (focus) {
		// Focus gained by keyboard or code selects everything; a click must keep the caret where
		// it lands.
		if (!fClicking)
			SelectAll();
	} else {
		Select(TextLength(), TextLength());
		fControl->_FocusLeft();
	}
	fControl->Invalidate();
}

void TextInput::MouseDown(BPoint where)
{
	fControl->_TextClicked(where);
}

void TextInput::_Click(BPoint where)
{
	fClicking = true;
	BTextView::MouseDown(where);
	fClicking = false;
}

void TextInput::InsertText(const char* text, int32 length, int32 offset,
	const text_run_array* runs)
{
	BTextView::InsertText(text, length, offset, runs);
	if (!fQuiet)
		fControl->_TextChanged();
}

void TextInput::DeleteText(int32 fromOffset, int32 toOffset)
{
	BTextView::DeleteText(fromOffset, toOffset);
	if (!fQuiet)
		fControl->_TextChanged();
}

}  // namespace layer
