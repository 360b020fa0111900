#ifndef T_LINK_VIEW_H
#define T_LINK_VIEW_H

#include <string>

#include "StringView.h"

// The setting of the maker's contact address: a string attribute of the editor's settings
// file ("Orvane_settings" in the user's settings folder "Orvane").
extern const char* const kContactAddressSetting;  // "contact_address"
// Used when the setting is missing, unreadable or holds no address.
extern const char* const kDefaultContactAddress;  // "orvane@example.org"

// An underlined, clickable label: a click opens a new mail to the maker's contact address
// with the subject " about Orvane".
class TLinkView : public BStringView {
public:
	TLinkView(BRect frame, const char* name, const char* text,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW);

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;

	// The address from the settings: its first line without surrounding blanks, or the
	// default when that is empty. Never empty.
	static std::string ContactAddress();

	std::string fText;
};

#endif
