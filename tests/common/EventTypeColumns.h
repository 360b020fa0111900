/*
 * Holds the expected columns of the event type and checks a BMessage against them. The message
 * describes columns in parallel "attr:" fields, where index i of each field belongs to column i,
 * so ExpectEventColumns walks table and message with one index. Row order in kEventColumns is
 * therefore part of what is checked.
 */
#ifndef ORV_TEST_EVENT_TYPE_COLUMNS_H
#define ORV_TEST_EVENT_TYPE_COLUMNS_H

#include <iterator>

#include <gtest/gtest.h>

#include "Message.h"
#include "TypeConstants.h"

// The file manager columns of the event type, as the editor installs them and the type
// database must give them back.
namespace orv_test {

struct EventColumn {
	// The label can differ from the attribute behind it: "Rule" stands for EVENT:ExRule.
	const char* publicName;
	const char* name;
	type_code type;
	int32 width;
	bool extra;
};

inline constexpr EventColumn kEventColumns[] = {
	{"Summary", "EVENT:Summary", B_STRING_TYPE, 60, false},
	{"Description", "EVENT:Description", B_STRING_TYPE, 60, true},
	{"Location", "EVENT:Location", B_STRING_TYPE, 60, false},
	{"Categorie", "EVENT:Categorie", B_STRING_TYPE, 60, false},
	{"Group", "EVENT:Group", B_STRING_TYPE, 60, false},
	{"Alarm", "EVENT:Alarm", B_STRING_TYPE, 60, false},
	{"Rule", "EVENT:ExRule", B_STRING_TYPE, 60, true},
	{"Warn", "EVENT:Warn", B_STRING_TYPE, 60, true},
	{"Extd", "EVENT:Extd", B_STRING_TYPE, 60, false},
	{"tStart", "EVENT:tStart", B_TIME_TYPE, 40, true},
	{"tEnd", "EVENT:tEnd", B_TIME_TYPE, 40, true},
	{"NextAlarm", "EVENT:NextA", B_TIME_TYPE, 40, true},
};

// Taken from the table, now 12 rows, so a new row extends the loop and moves the end check with
// it.
inline constexpr int32 kEventColumnCount = int32(std::size(kEventColumns));

// Every column of the table, in order, viewable, not editable, left aligned, and nothing
// after them.
inline void ExpectEventColumns(const BMessage& info)
{
	for (int32 i = 0; i < kEventColumnCount; i++) {
		const EventColumn& column = kEventColumns[i];
		// The rows share the same assertions, so the trace names the column that failed.
		SCOPED_TRACE(column.name);
		const char* text = nullptr;
		int32 number = -1;
		bool flag = false;
		// A failed lookup ends the function, as there is no value to compare; a wrong value is
		// only recorded and the remaining checks go on. The caller continues in both cases.
		ASSERT_EQ(info.FindString("attr:public_name", i, &text), B_OK);
		EXPECT_STREQ(text, column.publicName);
		ASSERT_EQ(info.FindString("attr:name", i, &text), B_OK);
		EXPECT_STREQ(text, column.name);
		ASSERT_EQ(info.FindInt32("attr:type", i, &number), B_OK);
		EXPECT_EQ(type_code(number), column.type);
		ASSERT_EQ(info.FindBool("attr:viewable", i, &flag), B_OK);
		EXPECT_TRUE(flag);
		ASSERT_EQ(info.FindBool("attr:editable", i, &flag), B_OK);
		EXPECT_FALSE(flag);
		ASSERT_EQ(info.FindInt32("attr:width", i, &number), B_OK);
		EXPECT_EQ(number, column.width);
		ASSERT_EQ(info.FindInt32("attr:alignment", i, &number), B_OK);
		EXPECT_EQ(number, 0);
		ASSERT_EQ(info.FindBool("attr:extra", i, &flag), B_OK);
		EXPECT_EQ(flag, column.extra);
	}
	const char* text = nullptr;
	// Indexes start at 0, so index 12 asks for a thirteenth label, and that lookup has to fail.
	EXPECT_NE(info.FindString("attr:public_name", kEventColumnCount, &text), B_OK)
		<< "no column after the event's own";
}

}  // namespace orv_test

#endif
