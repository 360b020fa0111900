#ifndef T_TEXT_CONTROL_H
#define T_TEXT_CONTROL_H

#include <memory>
#include <string>

#include "Messenger.h"
#include "TextControl.h"

// The editor's widgets in one include.
#include "EBox.h"
#include "TLinkView.h"
#include "TStatusView.h"

class TDWindow;
class TFieldLink;

// The labelled one-line field of the editor. It keeps a baseline text (what it held when it
// was made or last updated) so that the editor can ask whether the user changed it and can
// revert it. With the picker option a primary click opens or closes a date picker on the
// field ("Done" writes the value back, makes it the baseline and posts 'TDnt', or 'ERul'
// with "RTim" for a time-only field, to the field's window).
class TTextControl : public BTextControl {
public:
	// `length` counts the terminator: the text takes length - 1 bytes. The modification
	// and invocation messages carry the two codes.
	TTextControl(BRect frame, const char* label, int32 length, const char* text,
		uint32 modificationCode, uint32 invocationCode, bool popper = false,
		bool onlyTime = false);
	~TTextControl() override;

	void AttachedToWindow() override;
	void MouseDown(BPoint where) override;

	// True when the text differs from the baseline, byte for byte.
	bool Changed() const;
	// Back to the baseline text, if changed.
	void Revert();
	// The current text becomes the baseline.
	void Update();

	// Whether a picker opened from this field is open.
	bool PickerOpen() const { return tdwin != nullptr; }

	// The picker's side: the link it keeps, and its goodbye (under this window's lock).
	std::shared_ptr<TFieldLink> _Link() const { return fLink; }
	void _PickerClosed(TDWindow* picker);

	std::string fLabel;
	std::string fOriginal;
	int32 fLength;
	TDWindow* tdwin = nullptr;
	bool xpopper;
	bool fOnlyTime;
	int32 fDateFormat = 0;

private:
	void _ClosePicker();

	std::shared_ptr<TFieldLink> fLink;
	BMessenger fPicker;
};

#endif
