/*
 * Declares a view that keeps a value, a range, step sizes and a proportion for a target view. The
 * value has two ways in: SetValue() for the bar's own side and _SetValueFromTarget() for a target
 * that has already scrolled.
 */
#ifndef _SCROLL_BAR_H
#define _SCROLL_BAR_H

#include "View.h"

#define B_V_SCROLL_BAR_WIDTH 14.0f
#define B_H_SCROLL_BAR_HEIGHT 14.0f

class BScrollBar : public BView {
public:
	BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
		orientation direction);
	BScrollBar(BMessage* archive);
	virtual ~BScrollBar();

	static BArchivable* Instantiate(BMessage* archive);

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MessageReceived(BMessage* message) override;

	void SetValue(float value);
	float Value() const { return fValue; }
	void SetProportion(float proportion);
	float Proportion() const { return fProportion; }
	// Virtual while SetValue() is not, so this is where a subclass hooks in.
	virtual void ValueChanged(float newValue);
	void SetRange(float min, float max);
	void GetRange(float* min, float* max) const;
	void SetSteps(float smallStep, float largeStep);
	void GetSteps(float* smallStep, float* largeStep) const;
	void SetTarget(BView* target);
	// A bare nullptr fits both overloads equally and does not compile; cast it to BView*.
	void SetTarget(const char* targetName);
	BView* Target() const { return fTarget; }
	orientation Orientation() const { return fOrientation; }

	// Layer: the target scrolled by itself.
	void _SetValueFromTarget(float value);

private:
	BRect _ThumbRect() const;
	float _TrackLength() const;

	BView* fTarget = nullptr;
	// The range and fOrientation have no default here, so every constructor must set them.
	float fMin;
	float fMax;
	float fValue = 0;
	float fProportion = 0;
	float fSmallStep = 1;
	float fLargeStep = 10;
	orientation fOrientation;
	bool fDragging = false;
	float fDragOffset = 0;
	bool fSettingFromTarget = false;
};

#endif
