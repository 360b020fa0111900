/*
 * Declares a view that shows a text it stores itself, with an alignment that starts at the left.
 */
#ifndef _STRING_VIEW_H
#define _STRING_VIEW_H

#include <string>

#include "View.h"

class BStringView : public BView {
public:
	BStringView(BRect frame, const char* name, const char* text,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW);
	BStringView(BMessage* archive);
	virtual ~BStringView();

	static BArchivable* Instantiate(BMessage* archive);
	/* Only saving is overridden next to the archive constructor, so a new field that must survive
	   archiving needs both. */
	status_t Archive(BMessage* archive, bool deep = true) const override;

	void SetText(const char* text);
	/* Points into fText, so it may dangle once the text changes. */
	const char* Text() const { return fText.c_str(); }
	void SetAlignment(alignment flag);
	alignment Alignment() const { return fAlignment; }

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void GetPreferredSize(float* width, float* height) override;

private:
	std::string fText;
	alignment fAlignment = B_ALIGN_LEFT;
};

#endif
