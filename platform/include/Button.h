/*
 * A push button built on BControl, created with a frame, a name, a label alone or from an archive.
 * It overrides the drawing, mouse, key and window hooks along with Invoke, and adds only the
 * default-button flag as state.
 */
#ifndef _BUTTON_H
#define _BUTTON_H

#include "Control.h"

class BButton : public BControl {
public:
	BButton(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE | B_FULL_UPDATE_ON_RESIZE);
	BButton(const char* name, const char* label, BMessage* message,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE | B_FULL_UPDATE_ON_RESIZE);
	/* A literal nullptr as the sole argument does not compile, as it fits this constructor and the
	   archive one equally well. */
	BButton(const char* label, BMessage* message = nullptr);
	BButton(BMessage* archive);
	virtual ~BButton();

	static BArchivable* Instantiate(BMessage* archive);

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void AttachedToWindow() override;
	void DetachedFromWindow() override;
	void GetPreferredSize(float* width, float* height) override;
	void SetLabel(const char* label) override;

	virtual void MakeDefault(bool flag);
	bool IsDefault() const { return fDefault; }

	status_t Invoke(BMessage* message = nullptr) override;

private:
	bool fDefault = false;
};

#endif
