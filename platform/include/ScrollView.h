/*
 * Declares a view built around an existing target, with an optional bar for each direction and a
 * border.
 */
#ifndef _SCROLL_VIEW_H
#define _SCROLL_VIEW_H

#include "ScrollBar.h"
#include "View.h"

// Frames a target view and gives it scroll bars.
class BScrollView : public BView {
public:
	BScrollView(const char* name, BView* target,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = 0,
		bool horizontal = false, bool vertical = false, border_style border = B_FANCY_BORDER);
	virtual ~BScrollView();

	void Draw(BRect updateRect) override;
	void AttachedToWindow() override;

	BScrollBar* ScrollBar(orientation direction) const;
	virtual void SetBorder(border_style border);
	border_style Border() const { return fBorder; }
	BView* Target() const { return fTarget; }

private:
	// Static, so it needs no finished object: the constructor is given no frame, only the target,
	// bars and border.
	static BRect _ComputeFrame(BView* target, bool horizontal, bool vertical,
		border_style border);

	BView* fTarget;
	// Both start null, and the constructor asks for neither bar by default.
	BScrollBar* fHorizontal = nullptr;
	BScrollBar* fVertical = nullptr;
	border_style fBorder;
};

#endif
