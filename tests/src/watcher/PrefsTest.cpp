/*
 * Checks how Prefs keeps its values as typed attributes on one settings file. Constructing a Prefs
 * loads the file and writes the defaults that are missing; Save and the two time methods write
 * later changes. The tests go round the class with raw attribute reads and writes, so that the
 * exact types and byte sizes are held fixed, and then build a new Prefs to see what a later start
 * would find. The last two cases cover a folder that can't be used and a value of the wrong size.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "File.h"
#include "FindDirectory.h"
#include "Node.h"
#include "Path.h"
#include "Prefs.h"
#include "TestEnv.h"

namespace {

std::string SettingsPath()
{
	BPath path;
	find_directory(B_USER_SETTINGS_DIRECTORY, &path);
	path.Append("Orvane/VorivEvizori_settings");
	return path.Path();
}

struct AttrRead {
	// The number of bytes read, or a negative error code such as B_ENTRY_NOT_FOUND when the
	// attribute is missing.
	ssize_t size;
	// Larger than the biggest value expected, 16 bytes, so an attribute that is too long shows up
	// in size instead of being cut to fit.
	uint8 bytes[32];
};

AttrRead ReadRaw(const char* name, type_code type)
{
	BNode node(SettingsPath().c_str());
	AttrRead read{};
	read.size = node.ReadAttr(name, type, 0, read.bytes, sizeof(read.bytes));
	return read;
}

}  // namespace

TEST(Prefs, FirstLoadWritesTheSixDefaultsWithExactSizes)
{
	Prefs prefs;
	EXPECT_FALSE(prefs.fError);
	EXPECT_EQ(prefs.fPrefsRect, BRect(100, 100, 415, 329));
	EXPECT_EQ(prefs.fNextERect, BRect(80, 180, 380, 340));

	struct {
		const char* name;
		type_code type;
		ssize_t size;
	} const rows[] = {
		{"prefs_window_rect", B_RECT_TYPE, 16},
		{"nextE_window_rect", B_RECT_TYPE, 16},
		{"window_by_begin", B_BOOL_TYPE, 1},
		{"use_sound", B_BOOL_TYPE, 1},
		{"time_format", B_INT32_TYPE, 4},
		{"on_workspace", B_INT32_TYPE, 4},
	};
	for (const auto& row : rows) {
		SCOPED_TRACE(row.name);
		EXPECT_EQ(ReadRaw(row.name, row.type).size, row.size);
	}
	float rect[4];
	// A rectangle is stored as four floats, left, top, right, bottom, 4 x 4 = 16 bytes. So rect[0]
	// is the left edge, 80, and rect[3] the bottom, 340.
	memcpy(rect, ReadRaw("nextE_window_rect", B_RECT_TYPE).bytes, 16);
	EXPECT_EQ(rect[0], 80);
	EXPECT_EQ(rect[3], 340);
	EXPECT_EQ(ReadRaw("use_sound", B_BOOL_TYPE).bytes[0], 1);
	int32 workspace;
	memcpy(&workspace, ReadRaw("on_workspace", B_INT32_TYPE).bytes, 4);
	EXPECT_EQ(workspace, -1);
	// Keys without a default appear only when written.
	EXPECT_EQ(ReadRaw("warn_today", B_BOOL_TYPE).size, B_ENTRY_NOT_FOUND);
	EXPECT_EQ(ReadRaw("last_startup", B_TIME_TYPE).size, B_ENTRY_NOT_FOUND);
}

TEST(Prefs, StoredValuesWinOverDefaultsAndOnlyMissingOnesAreRestored)
{
	{ Prefs first; }
	// The short-lived Prefs above has created the file and its defaults; without it there would be
	// no node to change.
	BNode node(SettingsPath().c_str());
	const int32 dayFirst = 2;
	ASSERT_EQ(node.WriteAttr("time_format", B_INT32_TYPE, 0, &dayFirst, 4), 4);
	const uint8 off = 0;
	ASSERT_EQ(node.WriteAttr("window_by_begin", B_BOOL_TYPE, 0, &off, 1), 1);
	// Two values are changed and one is removed, so the next load has to tell "stored as something
	// else" from "not there".
	ASSERT_EQ(node.RemoveAttr("use_sound"), B_OK);

	Prefs second;
	EXPECT_FALSE(second.fError);
	EXPECT_EQ(second.fTimeFormat, 2);
	EXPECT_TRUE(second.fUseSound);
	EXPECT_EQ(ReadRaw("use_sound", B_BOOL_TYPE).size, 1);

	second.fUseSound = false;
	second.fNextERect = BRect(5, 6, 300, 200);
	EXPECT_TRUE(second.Save());

	Prefs third;
	EXPECT_FALSE(third.fUseSound);
	// Read back through a third object, which proves that the values reached the file and did not
	// just stay in memory.
	EXPECT_EQ(third.fNextERect, BRect(5, 6, 300, 200));
	// Save never writes the editor's date order back.
	EXPECT_EQ(third.fTimeFormat, 2);
}

// The times are narrowed to int32 before they are stored, so the attribute has four bytes whatever
// the size of time_t on the platform.
TEST(Prefs, TimesAreFourByteTimeAttributes)
{
	Prefs prefs;
	EXPECT_TRUE(prefs.PutStartUpTime(int32(orv_test::kTestNow)));
	EXPECT_TRUE(prefs.PutShutDowmTime(int32(orv_test::kTestNow + 60)));
	AttrRead start = ReadRaw("last_startup", B_TIME_TYPE);
	ASSERT_EQ(start.size, 4);
	int32 value;
	memcpy(&value, start.bytes, 4);
	EXPECT_EQ(value, int32(orv_test::kTestNow));
	EXPECT_EQ(ReadRaw("last_shutdown", B_TIME_TYPE).size, 4);
}

TEST(Prefs, UnusableSettingsFolderLeavesDefaultsAndFlagsTheError)
{
	BPath settings;
	// The true asks for the settings directory to be created, since the blocking file needs an
	// existing parent.
	find_directory(B_USER_SETTINGS_DIRECTORY, &settings, true);
	settings.Append("Orvane");
	// A plain file where the folder should be.
	BFile blocker(settings.Path(), B_WRITE_ONLY | B_CREATE_FILE);
	ASSERT_EQ(blocker.InitCheck(), B_OK);

	Prefs prefs;
	EXPECT_TRUE(prefs.fError);
	// The rectangles stay invalid because nothing was loaded, while the sound flag and the
	// workspace already have usable values without a file.
	EXPECT_FALSE(prefs.fPrefsRect.IsValid());
	EXPECT_FALSE(prefs.fNextERect.IsValid());
	EXPECT_TRUE(prefs.fUseSound);
	EXPECT_EQ(prefs.fOnWorkspace, -1);
	EXPECT_FALSE(prefs.Save());
	EXPECT_FALSE(prefs.PutStartUpTime(1));
}

TEST(Prefs, AValueOfTheWrongSizeStopsTheLoadWithoutGarbage)
{
	{ Prefs first; }
	BNode node(SettingsPath().c_str());
	const uint8 half[8] = {};
	// 8 bytes where a rectangle needs 16. The type is right, so the size alone has to give it
	// away.
	ASSERT_EQ(node.WriteAttr("nextE_window_rect", B_RECT_TYPE, 0, half, sizeof(half)), 8);

	Prefs prefs;
	EXPECT_TRUE(prefs.fError);
	// This rectangle was read before the bad one and keeps its value. The bad one stays invalid
	// instead of being half filled.
	EXPECT_EQ(prefs.fPrefsRect, BRect(100, 100, 415, 329));
	EXPECT_FALSE(prefs.fNextERect.IsValid());
}
