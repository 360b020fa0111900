/*
 * A view with a border style and an optional label, given either as text or as another view, that
 * can be archived and made again from its archive.
 */
#ifndef _BOX_H
#define _BOX_H

#include <string>

#include "View.h"

class BBox : public BView {
public:
	/* Flags passed without B_FRAME_EVENTS keep FrameResized from being called. */
	BBox(BRect frame, const char* name = nullptr,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
		border_style border = B_FANCY_BORDER);
	BBox(BMessage* archive);
	virtual ~BBox();

	static BArchivable* Instantiate(BMessage* archive);
	status_t Archive(BMessage* archive, bool deep = true) const override;

	virtual void SetBorder(border_style border);
	border_style Border() const { return fBorder; }
	float TopBorderOffset();
	BRect InnerFrame();

	void SetLabel(const char* string);
	status_t SetLabel(BView* viewLabel);
	const char* Label() const;
	BView* LabelView() const { return fLabelView; }

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void FrameResized(float width, float height) override;

private:
	std::string fLabel;
	/* Tells an empty label from no label, which fLabel alone cannot do. */
	bool fHasLabel = false;
	BView* fLabelView = nullptr;
	border_style fBorder;
};

#endif
