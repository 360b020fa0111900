/*
 * Checks that the text form of a MimeEntry loses nothing and that damaged text is either refused
 * or read into an entry that is stable from then on. Both tests start from the entry FullEntry
 * builds: one sends it through Flatten and Unflatten and compares the properties, the other edits
 * its text at random before reading it.
 */
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "MimeEntry.h"

namespace {

MimeEntry FullEntry()
{
	MimeEntry entry;
	entry.type = "text/x-Orvane";
	entry.shortDescription = "Orvane";
	// The NUL is appended as a char, since a literal turned into a std::string ends at its first
	// NUL.
	entry.longDescription = std::string("tab\there, line\nthere, back\\slash, nul") + '\0' + "!";
	entry.preferredApp = "application/x-Event";
	entry.appHint = "/boot/apps/Orvane/Orvane";
	entry.hasExtensions = true;
	entry.extensions = {"ics", "vcs", ""};
	entry.hasAttrInfo = true;
	// The explicit lengths keep the NUL bytes: "Summary" has 7 letters, so 8 takes in its
	// terminator.
	entry.attrInfo.push_back({"attr:public_name", {{B_STRING_TYPE, std::string("Summary\0", 8)},
		{B_STRING_TYPE, std::string("Warn\0", 5)}}});
	entry.attrInfo.push_back({"attr:width", {{B_INT32_TYPE, std::string("\x3c\0\0\0", 4)},
		{B_INT32_TYPE, std::string("\x28\0\0\0", 4)}}});
	entry.attrInfo.push_back({"attr:extra", {{B_BOOL_TYPE, std::string("\0", 1)},
		{B_BOOL_TYPE, std::string("\1", 1)}}});
	std::string large(1024, '\0');
	// As 7 is odd, the 1024 pixels run through all 256 byte values four times, line breaks, tabs
	// and NUL included.
	for (size_t i = 0; i < large.size(); i++)
		large[i] = char(i * 7);
	entry.iconBits[32] = large;
	entry.iconBits[16] = std::string(256, '\xfe');
	entry.vectorIcon = std::string("ncif\0\xff", 6);
	return entry;
}

}  // namespace

TEST(MimeEntry, EveryPropertySurvivesItsTextForm)
{
	MimeEntry entry = FullEntry();
	std::string text = entry.Flatten();
	MimeEntry back;
	ASSERT_TRUE(back.Unflatten(text));
	EXPECT_EQ(back.type, entry.type);
	EXPECT_EQ(back.shortDescription, entry.shortDescription);
	EXPECT_EQ(back.longDescription, entry.longDescription);
	EXPECT_EQ(back.preferredApp, entry.preferredApp);
	EXPECT_EQ(back.appHint, entry.appHint);
	EXPECT_EQ(back.extensions, entry.extensions);
	ASSERT_EQ(back.attrInfo.size(), entry.attrInfo.size());
	for (size_t i = 0; i < entry.attrInfo.size(); i++) {
		EXPECT_EQ(back.attrInfo[i].name, entry.attrInfo[i].name);
		ASSERT_EQ(back.attrInfo[i].values.size(), entry.attrInfo[i].values.size());
		for (size_t j = 0; j < entry.attrInfo[i].values.size(); j++) {
			EXPECT_EQ(back.attrInfo[i].values[j].type, entry.attrInfo[i].values[j].type);
			EXPECT_EQ(back.attrInfo[i].values[j].bytes, entry.attrInfo[i].values[j].bytes);
		}
	}
	EXPECT_EQ(back.iconBits, entry.iconBits);
	EXPECT_EQ(back.vectorIcon, entry.vectorIcon);
	// Equal text also covers what is not compared above, such as the two flags.
	EXPECT_EQ(back.Flatten(), text);

	// An empty extension list is kept apart from none at all.
	MimeEntry empty;
	empty.type = "text/plain";
	empty.hasExtensions = true;
	// back still holds the full entry, so Unflatten has to clear hasAttrInfo and the old
	// extensions.
	ASSERT_TRUE(back.Unflatten(empty.Flatten()));
	EXPECT_TRUE(back.hasExtensions);
	EXPECT_TRUE(back.extensions.empty());
	EXPECT_FALSE(back.hasAttrInfo);
}

TEST(MimeEntry, DamagedTextNeverCrashesAndWhatIsReadIsStable)
{
	const std::string original = FullEntry().Flatten();
	// The fixed seed gives the same edits on every run, so a failure can be repeated.
	std::mt19937 random(20090310);
	int accepted = 0;
	for (int round = 0; round < 4000; round++) {
		std::string text = original;
		int edits = 1 + int(random() % 8);
		// An erase or resize can leave no text, and the modulo by its size would then divide by
		// zero.
		for (int e = 0; e < edits && !text.empty(); e++) {
			size_t at = random() % text.size();
			switch (random() % 4) {
				case 0: text[at] = char(random()); break;
				case 1: text.erase(at, 1 + random() % 16); break;
				case 2: text.insert(at, 1, "\t\n\\0f"[random() % 5]); break;
				case 3: text.resize(at); break;
			}
		}
		MimeEntry entry;
		if (!entry.Unflatten(text))
			continue;
		accepted++;
		std::string again = entry.Flatten();
		MimeEntry second;
		ASSERT_TRUE(second.Unflatten(again)) << text;
		EXPECT_EQ(second.Flatten(), again);
		// A kept icon must be square: size 32 needs 1024 bytes.
		for (const auto& [size, bits] : entry.iconBits)
			EXPECT_EQ(bits.size(), size_t(size) * size_t(size));
		for (const MimeAttrField& field : entry.attrInfo) {
			for (const MimeAttrValue& value : field.values)
				EXPECT_EQ(value.type, field.values.front().type);
		}
	}
	// If nearly every text were refused, the checks in the loop would prove little.
	EXPECT_GT(accepted, 100);
	MimeEntry entry;
	EXPECT_FALSE(entry.Unflatten(""));
	EXPECT_FALSE(entry.Unflatten(std::string(MimeEntry::kMaxFileSize + 1, 'x')));
}
