/*
 * A labelled on/off control that adds drawing and input handling but no fields: its label and
 * value stay in BControl.
 */
#ifndef _CHECK_BOX_H
#define _CHECK_BOX_H

#include "Control.h"

class BCheckBox : public BControl {
public:
	/* Flags passed here replace the defaults, so without B_WILL_DRAW among them Draw is not
	   called. */
	BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	BCheckBox(BMessage* archive);
	virtual ~BCheckBox();

	/* Matches instantiation_func, so ArchivableRegistration can take it. */
	static BArchivable* Instantiate(BMessage* archive);

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void GetPreferredSize(float* width, float* height) override;
};

#endif
