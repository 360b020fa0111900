#ifndef _LAYER_TEXT_INPUT_H
#define _LAYER_TEXT_INPUT_H

#include "TextView.h"

class BTextControl;

namespace layer {

// The one-line text view inside a BTextControl: Enter commits, Tab moves on, and every
// change is reported to the control.
class TextInput : public BTextView {
public:
	TextInput(BRect frame, BTextControl* control);

	void KeyDown(const char* bytes, int32 numBytes) override;
	void MakeFocus(bool focus = true) override;
	void MouseDown(BPoint where) override;

	void SetQuiet(bool quiet) { fQuiet = quiet; }
	// The text view's own handling of a click, once the control passed it on.
	void _Click(BPoint where);

protected:
	void InsertText(const char* text, int32 length, int32 offset,
		const text_run_array* runs) override;
	void DeleteText(int32 fromOffset, int32 toOffset) override;

private:
	BTextControl* fControl;
	bool fQuiet = false;
	bool fClicking = false;
};

}  // namespace layer

#endif
