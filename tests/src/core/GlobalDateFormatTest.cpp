/*
 * Checks how the date order is read from an attribute of a settings file, and how Datum takes it
 * over. Helpers build the settings path and store a value of any type and size, so that badly
 * shaped ones can be tried too. A missing or unsuitable value reads as 0. The last test follows
 * the shared order through the lifetimes of several Datum values, since it is loaded when the
 * first one comes alive.
 */
#include <string>

#include <gtest/gtest.h>

#include "Datum.h"
#include "Directory.h"
#include "File.h"
#include "FindDirectory.h"
#include "GlobalDateFormat.h"
#include "Path.h"
#include "TestEnv.h"

namespace {

// Returns the path and creates the folder on request, but never the file. It uses EXPECT because
// ASSERT cannot be used in a function that returns a value.
std::string SettingsFile(bool makeFolder)
{
	BPath settings;
	EXPECT_EQ(find_directory(B_USER_SETTINGS_DIRECTORY, &settings, true), B_OK);
	std::string folder = std::string(settings.Path()) + "/Orvane";
	if (makeFolder) {
		EXPECT_EQ(create_directory(folder.c_str(), 0755), B_OK);
	}
	return folder + "/VorivEvizori_settings";
}

void WriteSetting(type_code type, const void* data, size_t size)
{
	// Opens an existing file without emptying it, so repeated calls replace the one attribute.
	BFile file(SettingsFile(true).c_str(), B_READ_WRITE | B_CREATE_FILE);
	ASSERT_EQ(file.InitCheck(), B_OK);
	ASSERT_EQ(file.WriteAttr("time_format", type, 0, data, size), ssize_t(size));
}

TEST(GetGlobalDateFormat, ZeroWithoutFileOrKey)
{
	// Three stages give the same answer: no folder, a folder without the file, and a file without
	// the attribute.
	EXPECT_EQ(GetGlobalDateFormat(), 0);
	SettingsFile(true);
	EXPECT_EQ(GetGlobalDateFormat(), 0);
	BFile file(SettingsFile(true).c_str(), B_READ_WRITE | B_CREATE_FILE);
	ASSERT_EQ(file.InitCheck(), B_OK);
	EXPECT_EQ(GetGlobalDateFormat(), 0);
}

TEST(GetGlobalDateFormat, ReadsTheStoredOrder)
{
	// Zero comes last, after 2 was stored, so it has to replace a different order.
	for (int32 order : {1, 2, 0}) {
		WriteSetting(B_INT32_TYPE, &order, sizeof(order));
		EXPECT_EQ(GetGlobalDateFormat(), order);
	}
}

TEST(GetGlobalDateFormat, IgnoresAValueOfAnotherShape)
{
	// Two would be a valid order, so a result of 0 shows that the value was refused for its type
	// or size. The last write has the right type but just two bytes.
	const int32 two = 2;
	WriteSetting(B_UINT32_TYPE, &two, sizeof(two));
	EXPECT_EQ(GetGlobalDateFormat(), 0);
	WriteSetting(B_STRING_TYPE, "2", 2);
	EXPECT_EQ(GetGlobalDateFormat(), 0);
	WriteSetting(B_INT32_TYPE, &two, 2);
	EXPECT_EQ(GetGlobalDateFormat(), 0);
}

TEST(GetGlobalDateFormat, DatumLoadsItWhenNoValueIsAlive)
{
	const int32 dmy = DATE_ORDER_DMY;
	WriteSetting(B_INT32_TYPE, &dmy, sizeof(dmy));
	// datumC counts the values alive. The test needs it at zero, as the settings are read just
	// when the first value is created.
	ASSERT_EQ(Datum::datumC.load(), 0);
	// Differs from the stored order, so the change seen below must come from loading the settings.
	Datum::fDFormat = DATE_ORDER_YMD;
	{
		Datum first("31.12.2009 23:59");
		EXPECT_EQ(Datum::fDFormat.load(), DATE_ORDER_DMY);
		EXPECT_EQ(first.jahr, 2009);
		EXPECT_EQ(first.monat, 12);
		EXPECT_EQ(first.tag, 31);
		EXPECT_EQ(first.Styled(1), "31.12.2009 23:59");

		// While a value is alive, a caller's own setting holds.
		Datum::fDFormat = DATE_ORDER_YMD;
		// Parsed in the order set by hand, yet it names the same moment as first.
		Datum second("2009.12.31 23:59");
		EXPECT_EQ(Datum::fDFormat.load(), DATE_ORDER_YMD);
		EXPECT_EQ(second.zeit, first.zeit);
	}
	// Both values ended with the block, so the next one created reads the settings again.
	const int32 mdy = DATE_ORDER_MDY;
	WriteSetting(B_INT32_TYPE, &mdy, sizeof(mdy));
	time_t now = orv_test::kTestNow;
	Datum third(now);
	EXPECT_EQ(Datum::fDFormat.load(), DATE_ORDER_MDY);
	// Put back by hand, because the order outlives this test.
	Datum::fDFormat = DATE_ORDER_YMD;
}

}  // namespace
