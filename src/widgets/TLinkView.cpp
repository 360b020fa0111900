/*
 * Shows a centred blue label with a line under it and opens a mail when it is clicked. The
 * recipient is read from an attribute of the settings file at each click, so a changed setting
 * counts at once. Whatever goes wrong while reading leads to the default address.
 */
#include "TLinkView.h"

#include <cmath>

#include "ColorDefs.h"
#include "File.h"
#include "FindDirectory.h"
#include "MailHandOff.h"
#include "Node.h"
#include "Path.h"
#include "TypeConstants.h"
#include "WatcherState.h"

// A const at namespace scope is private to its source file unless declared extern first, so these
// two rely on the header included above.
const char* const kContactAddressSetting = "contact_address";
const char* const kDefaultContactAddress = "orvane@example.org";

TLinkView::TLinkView(BRect frame, const char* name, const char* text, uint32 resizingMode,
	uint32 flags)
	:
	BStringView(frame, name, text, resizingMode, flags),
	fText(text != nullptr ? text : "")
{
	SetAlignment(B_ALIGN_CENTER);
	BFont font(be_plain_font);
	font.SetSize(11);
	SetFont(&font);
	SetHighColor(10, 10, 250);
	SetViewUIColor(B_MENU_BACKGROUND_COLOR);
	SetLowUIColor(B_MENU_BACKGROUND_COLOR);
}

void TLinkView::Draw(BRect updateRect)
{
	BStringView::Draw(updateRect);
	const BRect b = Bounds();
	// Measured from fText, not from the base class's text: SetText alone would leave the line at
	// its old length. A text 80 wide in bounds 200 wide is underlined from 60 to 140.
	const float width = StringWidth(fText.c_str());
	const float left = floorf(b.left + (b.Width() - width) / 2);
	StrokeLine(BPoint(left, b.bottom - 2), BPoint(left + width, b.bottom - 2));
}

void TLinkView::MouseDown(BPoint)
{
	const std::string attendees = "\nATTENDEE;\n" + ContactAddress() + "\n";
	OpenMailing(attendees.c_str(), " about Orvane", false);
}

std::string TLinkView::ContactAddress()
{
	std::string address;
	BPath path;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &path) == B_OK && path.Append("Orvane") == B_OK
		&& path.Append(kEditorSettingsFile) == B_OK) {
		BNode settings(path.Path());
		attr_info info;
		if (settings.InitCheck() == B_OK
			&& settings.GetAttrInfo(kContactAddressSetting, &info) == B_OK
			&& info.type == B_STRING_TYPE && info.size > 0 && info.size < 1024) {
			address.resize(size_t(info.size));
			ssize_t read = settings.ReadAttr(kContactAddressSetting, B_STRING_TYPE, 0,
				address.data(), address.size());
			// A failed read returns a negative number and leaves the address empty.
			address.resize(read > 0 ? size_t(read) : 0);
		}
	}
	// One address only: the attendee form takes a line per address.
	const size_t end = address.find_first_of(std::string("\r\n\0", 3));
	if (end != std::string::npos)
		address.resize(end);
	const size_t first = address.find_first_not_of(" \t");
	const size_t last = address.find_last_not_of(" \t");
	// Blanks alone give npos, which must not reach substr. For "  ab " first is 2 and last is 3,
	// so two characters are kept.
	address = first == std::string::npos ? "" : address.substr(first, last - first + 1);
	return address.empty() ? kDefaultContactAddress : address;
}
