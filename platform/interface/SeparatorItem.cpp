/*
 * A menu item that draws a two-tone groove instead of a label and cannot be switched on. Both
 * constructors disable it through the base class, because its own SetEnabled ignores the request.
 */
#include "SeparatorItem.h"

#include <cmath>

#include "Menu.h"

namespace {

layer::ArchivableRegistration sRegistration("BSeparatorItem", BSeparatorItem::Instantiate);

}  // namespace

BSeparatorItem::BSeparatorItem()
	:
	BMenuItem("", nullptr)
{
	BMenuItem::SetEnabled(false);
}

BSeparatorItem::BSeparatorItem(BMessage* archive)
	:
	BMenuItem(archive)
{
	BMenuItem::SetEnabled(false);
}

BSeparatorItem::~BSeparatorItem() = default;

BArchivable* BSeparatorItem::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BSeparatorItem"))
		return nullptr;
	return new BSeparatorItem(archive);
}

void BSeparatorItem::SetEnabled(bool)
{
}

void BSeparatorItem::_GetContentSize(float* width, float* height)
{
	*width = 2;
	*height = 9;
}

void BSeparatorItem::_Draw(BView* view, bool)
{
	BRect frame = Frame();
	rgb_color background = ui_color(B_MENU_BACKGROUND_COLOR);
	view->SetHighColor(background);
	view->FillRect(frame);
	// Rounding down keeps the groove on whole pixels: a frame from 20 to 28 puts the dark line at
	// 24 and the light one at 25.
	float y = floorf((frame.top + frame.bottom) / 2);
	view->SetHighColor(tint_color(background, B_DARKEN_1_TINT));
	view->StrokeLine(BPoint(frame.left + 1, y), BPoint(frame.right - 1, y));
	view->SetHighColor(tint_color(background, B_LIGHTEN_2_TINT));
	view->StrokeLine(BPoint(frame.left + 1, y + 1), BPoint(frame.right - 1, y + 1));
}
