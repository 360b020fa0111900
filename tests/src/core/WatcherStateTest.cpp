/*
 * Checks what a watcher state leaves on an event file, the pixels of the warning icon and the
 * settings kept in two files. SetWatcherState gets an open file and the result is read back
 * through the path, so the checks see stored attributes. The settings test runs in a fixed order:
 * defaults first, then stored values, then the type and size of the attributes behind them.
 */
#include <gtest/gtest.h>

#include <string>

#include "EventFiles.h"
#include "File.h"
#include "FindDirectory.h"
#include "Node.h"
#include "Path.h"
#include "WarningIcon.h"
#include "WatcherState.h"

using orv_test::HasAttr;
using orv_test::MakeEvent;
using orv_test::ReadWarn;

namespace {

std::string SettingsFile(const char* name)
{
	BPath path;
	find_directory(B_USER_SETTINGS_DIRECTORY, &path);
	path.Append("Orvane");
	path.Append(name);
	return path.Path();
}

}  // namespace

TEST(WatcherState, StatesWriteTheirTextAndOnlyOopsCarriesTheIcon)
{
	// The rows share one file, so each starts from what the row before left. That is why state 7
	// expects "idle": the text of state 0 stays.
	struct Row {
		long state;
		const char* warn;
		bool icon;
	} const rows[] = {
		{3, "OOPS", true}, {3, "OOPS", true}, {2, "next", false}, {1, "wait", false},
		{3, "OOPS", true}, {0, "idle", false},
		// An unknown state writes nothing and still removes the icon.
		{7, "idle", false},
	};
	std::string path = MakeEvent({.name = "Meeting", .warn = "wait"});
	BFile file(path.c_str(), B_READ_WRITE);
	for (const Row& row : rows) {
		SCOPED_TRACE(row.state);
		SetWatcherState(&file, row.state, false);
		EXPECT_EQ(ReadWarn(path), row.warn);
		EXPECT_EQ(HasAttr(path, "BEOS:L:STD_ICON"), row.icon);
		EXPECT_EQ(HasAttr(path, "BEOS:M:STD_ICON"), row.icon);
	}
}

TEST(WatcherState, OopsRestoresARemovedIconAndAWarnOfTheWrongTypeIsRepaired)
{
	std::string path = MakeEvent({.name = "Meeting"});
	BFile file(path.c_str(), B_READ_WRITE);
	const int32 junk = 42;
	// A number sits under the name of the text attribute, so writing "OOPS" has to replace the
	// type too. The size of 5 checked below is four letters and the closing zero byte.
	file.WriteAttr("EVENT:Warn", B_INT32_TYPE, 0, &junk, sizeof(junk));
	SetWatcherState(&file, 3);
	EXPECT_EQ(ReadWarn(path), "OOPS");
	file.RemoveAttr("BEOS:L:STD_ICON");
	// The text is already "OOPS" here, so an icon written only on a change of text would stay
	// missing.
	SetWatcherState(&file, 3);
	ASSERT_TRUE(HasAttr(path, "BEOS:L:STD_ICON"));
	attr_info info;
	ASSERT_EQ(file.GetAttrInfo("BEOS:L:STD_ICON", &info), B_OK);
	EXPECT_EQ(info.size, off_t(kWarningIconLargeSize));
	ASSERT_EQ(file.GetAttrInfo("EVENT:Warn", &info), B_OK);
	EXPECT_EQ(info.type, B_STRING_TYPE);
	EXPECT_EQ(info.size, 5);
}

TEST(WatcherState, WarningIconIsASignOnATransparentGround)
{
	const uint8* large = WarningIconLarge();
	EXPECT_EQ(large[0], 255);                  // corner: transparent
	EXPECT_EQ(large[31], 255);
	// Pixels are indexed as row * width + column, here row 28, column 4.
	EXPECT_NE(large[28 * 32 + 4], 255);        // lower left lies inside the sign
	EXPECT_EQ(large[16 * 32 + 16], 0);         // the exclamation mark is black
	const uint8* mini = WarningIconMini();
	EXPECT_EQ(mini[0], 255);
	EXPECT_NE(mini[8 * 16 + 8], 255);
}

TEST(WatcherState, SharedSettingsDefaultsAndRoundTrips)
{
	EXPECT_FALSE(GetWarningState());
	EXPECT_EQ(SGWorkspace(-1, false), -1);
	EXPECT_EQ(SGWorkspace(4, false), 4);
	EXPECT_EQ(PageViewValue(0, false), 3);

	SetWarningState(true);
	EXPECT_TRUE(GetWarningState());
	EXPECT_EQ(SGWorkspace(3, true), 3);
	// With false the argument is only a fallback: once 3 is stored, -1 no longer comes back.
	EXPECT_EQ(SGWorkspace(-1, false), 3);
	EXPECT_EQ(PageViewValue(0x101, true), 0);
	// A single byte is stored, so 0x101 (257) is read back as 1.
	EXPECT_EQ(PageViewValue(0, false), 1);

	BNode editor(SettingsFile("Orvane_settings").c_str());
	attr_info info;
	ASSERT_EQ(editor.GetAttrInfo("view_mode", &info), B_OK);
	EXPECT_EQ(info.type, B_INT32_TYPE);
	EXPECT_EQ(info.size, 1);
	BNode watcher(SettingsFile("VorivEvizori_settings").c_str());
	ASSERT_EQ(watcher.GetAttrInfo("warn_today", &info), B_OK);
	EXPECT_EQ(info.type, B_BOOL_TYPE);
	EXPECT_EQ(info.size, 1);
	ASSERT_EQ(watcher.GetAttrInfo("on_workspace", &info), B_OK);
	EXPECT_EQ(info.size, 4);
}
