/*
 * Declares a labelled control whose text lives in a separate BTextView. The text view reports
 * edits, commits, lost focus and clicks back through the underscore methods, so the two classes
 * depend on each other.
 */
#ifndef _TEXT_CONTROL_H
#define _TEXT_CONTROL_H

#include <memory>

#include "Control.h"
#include "TextView.h"

class BTextControl : public BControl {
public:
	BTextControl(BRect frame, const char* name, const char* label, const char* initialText,
		BMessage* message, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	BTextControl(BMessage* archive);
	virtual ~BTextControl();

	static BArchivable* Instantiate(BMessage* archive);

	virtual void SetText(const char* text);
	const char* Text() const;
	int32 TextLength() const;
	// Gives out the inner view itself; changes made through it act on the control's text.
	BTextView* TextView() const { return fText; }

	virtual void SetModificationMessage(BMessage* message);
	// The control keeps ownership through its unique_ptr, so callers must not delete the result,
	// and it is null while no message is set.
	BMessage* ModificationMessage() const { return fModificationMessage.get(); }

	virtual void SetAlignment(alignment label, alignment text);
	void GetAlignment(alignment* label, alignment* text) const;
	virtual void SetDivider(float position);
	float Divider() const { return fDivider; }

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void AttachedToWindow() override;
	void MakeFocus(bool focus = true) override;
	void SetEnabled(bool enabled) override;
	void SetLabel(const char* label) override;
	void FrameResized(float width, float height) override;
	void GetPreferredSize(float* width, float* height) override;
	void SetValue(int32 value) override;

	// Layer: the text view reports.
	void _TextChanged();
	void _Committed();
	void _FocusLeft();
	// Layer: a click on the text view goes through MouseDown(), so that a control of the
	// program's own sees clicks on its text; BTextControl::MouseDown() then clicks the text.
	void _TextClicked(BPoint whereInText);

private:
	void _LayoutTextView();

	BTextView* fText;
	std::unique_ptr<BMessage> fModificationMessage;
	alignment fLabelAlign = B_ALIGN_LEFT;
	// Has no default here, so every constructor must set it.
	float fDivider;
	bool fChangedSinceCommit = false;
	// Flag and point belong together: the point means something only while a click is pending.
	bool fTextClickPending = false;
	BPoint fTextClickWhere;
};

#endif
