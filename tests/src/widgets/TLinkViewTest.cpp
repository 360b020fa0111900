#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HandOffTestSupport.h"
#include "MailHandOff.h"
#include "MimeType.h"
#include "Node.h"
#include "TTextControl.h"
#include "WidgetTestSupport.h"

using handoff_test::StandIn;

namespace {

using Lines = std::vector<std::string>;

// Writes (or with nullptr removes) the contact address setting as a string attribute.
void StoreContact(const std::string* value, type_code type = B_STRING_TYPE)
{
	BFile file(widget_test::SettingsFile("Orvane_settings").Path(), B_READ_WRITE | B_CREATE_FILE);
	if (value == nullptr) {
		file.RemoveAttr(kContactAddressSetting);
		return;
	}
	// The size counts the closing null, so an empty string is stored as one byte and differs from
	// a missing attribute.
	file.WriteAttr(kContactAddressSetting, type, 0, value->c_str(), value->size() + 1);
}

class TLinkViewTest : public testing::Test {
protected:
	void SetUp() override
	{
		layer::UseHeadlessDisplay();
		widget_test::LoadLabels();
	}
};

}  // namespace

TEST_F(TLinkViewTest, TheContactAddressIsASettingAndNeverEmpty)
{
	struct Case {
		const char* name;
		bool stored;
		std::string value;
		type_code type;
		const char* address;
	} cases[] = {
		{"missing", false, "", B_STRING_TYPE, kDefaultContactAddress},
		{"set", true, "maker@orvane.example", B_STRING_TYPE, "maker@orvane.example"},
		{"blanks around", true, "  maker@orvane.example\t", B_STRING_TYPE,
			"maker@orvane.example"},
		{"empty", true, "", B_STRING_TYPE, kDefaultContactAddress},
		{"only blanks", true, "   ", B_STRING_TYPE, kDefaultContactAddress},
		// A second line would be a second attendee, or a header of its own.
		{"a second line", true, "maker@orvane.example\nBcc: other@example.org",
			B_STRING_TYPE, "maker@orvane.example"},
		{"a line break first", true, "\nother@example.org", B_STRING_TYPE,
			kDefaultContactAddress},
		{"not a string", true, "maker@orvane.example", B_RAW_TYPE, kDefaultContactAddress},
	};
	// Without this, the rows that expect the default would still pass if the default were empty.
	EXPECT_STRNE(kDefaultContactAddress, "");
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		StoreContact(c.stored ? &c.value : nullptr, c.type);
		EXPECT_EQ(TLinkView::ContactAddress(), c.address);
	}
}

TEST_F(TLinkViewTest, AClickMailsTheMakerAboutOrvane)
{
	const std::string contact = "maker@orvane.example";
	StoreContact(&contact);
	StandIn client("/boot/system/apps/MailBridge");
	client.As(kBeamMailSignature, "/boot/system/apps/MailBridge");
	ASSERT_EQ(BMimeType("text/x-email").SetPreferredApp(kBeamMailSignature), B_OK);

	auto* window = new BWindow(BRect(100, 100, 299, 139), "about", B_TITLED_WINDOW, 0);
	auto* link = new TLinkView(BRect(10, 10, 189, 29), "link", "Write to the maker");
	window->AddChild(link);
	window->Show();
	ASSERT_TRUE(layer::SyncWindow(window));
	// Underlined in the text colour, as wide as the text.
	ASSERT_TRUE(window->Lock());
	const float width = link->StringWidth("Write to the maker");
	EXPECT_EQ(link->HighColor(), make_color(10, 10, 250));
	window->Unlock();
	// One row of pixels: y 27 in the window is y 17 in the link, whose top is at 10. The limits
	// below leave room for rounding the width.
	const int32 underline = widget_test::CountPixels(window, BRect(10, 27, 189, 27),
		make_color(10, 10, 250));
	EXPECT_GE(underline, int32(width) - 1);
	EXPECT_LE(underline, int32(width) + 2);

	layer::SendClick(window, BPoint(100, 20));
	// %20 is an encoded space, so the subject begins with one.
	EXPECT_EQ(client.Arguments(), Lines{"mailto:maker@orvane.example?subject=%20about%20Orvane"});
	// Quit needs the lock and deletes the window along with the link.
	ASSERT_TRUE(window->Lock());
	window->Quit();
}
