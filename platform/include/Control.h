#ifndef _CONTROL_H
#define _CONTROL_H

#include <string>

#include "Invoker.h"
#include "View.h"

enum {
	B_CONTROL_OFF = 0,
	B_CONTROL_ON = 1
};

// A view with a label and a value that sends its message when the user invokes it.
class BControl : public BView, public BInvoker {
public:
	BControl(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode, uint32 flags);
	BControl(BMessage* archive);
	virtual ~BControl();

	status_t Archive(BMessage* archive, bool deep = true) const override;

	void AttachedToWindow() override;
	void MessageReceived(BMessage* message) override;
	void MakeFocus(bool focus = true) override;
	void KeyDown(const char* bytes, int32 numBytes) override;

	virtual void SetLabel(const char* label);
	const char* Label() const;
	virtual void SetValue(int32 value);
	int32 Value() const { return fValue; }
	void SetValueNoUpdate(int32 value) { fValue = value; }
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const { return fEnabled; }

	status_t Invoke(BMessage* message = nullptr) override;

protected:
	bool IsFocusChanging() const { return false; }
	bool IsTracking() const { return fTracking; }
	void SetTracking(bool tracking) { fTracking = tracking; }

	// A press that acts when released inside the control (check boxes, radio buttons): begun
	// on the mouse down (false when disabled), followed while the pointer moves, ended on the
	// release (true when released inside). Each redraws the control when its look changes.
	bool BeginPress();
	void FollowPress(BPoint where);
	bool EndPress(BPoint where);
	bool IsPressedInside() const { return fTracking && fPressInside; }

	// Controls with a 12 x 12 mark at the left and their label beside it: the mark's frame,
	// centred in the bounds, and the label's baseline.
	BRect MarkFrame(float* baseline);
	// How the mark looks now: pressed inside, disabled, focused (the control look's flags).
	uint32 MarkLookFlags() const;
	// The label right of the mark, greyed when disabled, in labelColor otherwise.
	void DrawLabelBesideMark(BRect mark, float baseline, rgb_color labelColor);

private:
	std::string fLabel;
	bool fHasLabel = false;
	int32 fValue = 0;
	bool fEnabled = true;
	bool fTracking = false;
	bool fPressInside = false;
};

#endif
