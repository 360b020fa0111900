/*
 * Checks that the type, preferred application, app hint and icon bits set through BNodeInfo land
 * in the file's attributes and read back unchanged. A fixture opens one file and attaches a
 * BNodeInfo to it, so a value can be set through one object and inspected raw through the other.
 * One case finds the file again by its type with a query, and the last one uses objects that have
 * no file behind them.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Directory.h"
#include "Entry.h"
#include "File.h"
#include "NodeInfo.h"
#include "Query.h"
#include "Volume.h"
#include "VolumeRoster.h"
#include "TestEnv.h"

namespace {

class NodeInfoTest : public testing::Test {
protected:
	// The order matters: the folder must exist before the file can be created in it, and the file
	// must be open before fInfo is attached, since SetTo refuses a node that is not.
	void SetUp() override
	{
		ASSERT_EQ(B_OK, create_directory("/boot/home/events", 0755));
		ASSERT_EQ(B_OK, fFile.SetTo("/boot/home/events/Dentist", B_READ_WRITE | B_CREATE_FILE));
		ASSERT_EQ(B_OK, fInfo.SetTo(&fFile));
	}

	// Declared before fInfo, which is given its address: members are destroyed in reverse order,
	// so the file outlives the info.
	BFile fFile;
	BNodeInfo fInfo;
};

TEST_F(NodeInfoTest, TypeIsAMimeStringWithItsZero)
{
	char type[B_MIME_TYPE_LENGTH];
	EXPECT_EQ(B_ENTRY_NOT_FOUND, fInfo.GetType(type));
	ASSERT_EQ(B_OK, fInfo.SetType("text/x-Orvane"));
	attr_info info;
	ASSERT_EQ(B_OK, fFile.GetAttrInfo("BEOS:TYPE", &info));
	EXPECT_EQ(uint32(B_MIME_STRING_TYPE), info.type);
	// The stored size counts the terminating zero: 13 characters make 14 bytes.
	EXPECT_EQ(off_t(strlen("text/x-Orvane") + 1), info.size);
	ASSERT_EQ(B_OK, fInfo.GetType(type));
	EXPECT_STREQ("text/x-Orvane", type);

	// A type stored with another code is not taken for one.
	ASSERT_GT(fFile.WriteAttr("BEOS:TYPE", B_STRING_TYPE, 0, "text/plain", 11), 0);
	EXPECT_EQ(B_BAD_TYPE, fInfo.GetType(type));
	// A null type removes the attribute, even one stored under the wrong type code.
	ASSERT_EQ(B_OK, fInfo.SetType(nullptr));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, fFile.GetAttrInfo("BEOS:TYPE", &info));
	// B_MIME_TYPE_LENGTH characters leave no room for the zero in a buffer of that length, so the
	// longest type accepted has to be shorter.
	EXPECT_EQ(B_BAD_VALUE, fInfo.SetType(std::string(B_MIME_TYPE_LENGTH, 'x').c_str()));
}

TEST_F(NodeInfoTest, TypeIsFoundByQuery)
{
	ASSERT_EQ(B_OK, fInfo.SetType("text/x-Orvane"));
	BVolume volume;
	BVolumeRoster().GetBootVolume(&volume);
	BQuery query;
	query.SetVolume(&volume);
	query.SetPredicate("BEOS:TYPE=='text/x-Orvane'");
	ASSERT_EQ(B_OK, query.Fetch());
	entry_ref ref;
	ASSERT_EQ(B_OK, query.GetNextRef(&ref));
	EXPECT_STREQ("/boot/home/events/Dentist", ref.Path());
}

TEST_F(NodeInfoTest, PreferredAppAndHint)
{
	char signature[B_MIME_TYPE_LENGTH];
	ASSERT_EQ(B_OK, fInfo.SetPreferredApp("application/x-Event"));
	ASSERT_EQ(B_OK, fInfo.GetPreferredApp(signature));
	EXPECT_STREQ("application/x-Event", signature);
	entry_ref app;
	ASSERT_EQ(B_OK, get_ref_for_path("/boot/home/events/Dentist", &app));
	ASSERT_EQ(B_OK, fInfo.SetAppHint(&app));
	entry_ref hint;
	ASSERT_EQ(B_OK, fInfo.GetAppHint(&hint));
	EXPECT_EQ(app, hint);
}

TEST_F(NodeInfoTest, IconBitsBySize)
{
	struct Case {
		icon_size which;
		const char* attr;
		type_code type;
	};
	const Case cases[] = {
		{B_LARGE_ICON, "BEOS:L:STD_ICON", B_LARGE_ICON_TYPE},
		{B_MINI_ICON, "BEOS:M:STD_ICON", B_MINI_ICON_TYPE},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.attr);
		// One byte per pixel, with the enum value as the edge length: an edge of 16 gives 256
		// bytes.
		size_t size = size_t(test.which) * size_t(test.which);
		std::string bits(size, '\0');
		// The pattern starts with a zero byte and runs through all byte values, so bits cut at a
		// zero would not compare equal.
		for (size_t i = 0; i < size; i++)
			bits[i] = char(i * 7);
		ASSERT_EQ(B_OK, fInfo.SetIconBits(bits.data(), bits.size(), test.which));
		attr_info info;
		ASSERT_EQ(B_OK, fFile.GetAttrInfo(test.attr, &info));
		EXPECT_EQ(test.type, info.type);
		EXPECT_EQ(off_t(size), info.size);
		std::string read;
		ASSERT_EQ(B_OK, fInfo.GetIconBits(&read, test.which));
		EXPECT_EQ(bits, read);
		// The length must match the icon size exactly; one byte less is refused.
		EXPECT_EQ(B_BAD_VALUE, fInfo.SetIconBits(bits.data(), size - 1, test.which));
		// No bits: the icon attribute goes, and going twice is fine.
		ASSERT_EQ(B_OK, fInfo.SetIconBits(nullptr, 0, test.which));
		EXPECT_EQ(B_ENTRY_NOT_FOUND, fFile.GetAttrInfo(test.attr, &info));
		EXPECT_EQ(B_OK, fInfo.SetIconBits(nullptr, 0, test.which));
		EXPECT_EQ(B_ENTRY_NOT_FOUND, fInfo.GetIconBits(&read, test.which));
	}
}

TEST(NodeInfo, NeedsAnOpenNode)
{
	BNodeInfo info;
	char type[B_MIME_TYPE_LENGTH];
	EXPECT_EQ(B_NO_INIT, info.GetType(type));
	BNode unset;
	// A node that was never opened is refused just like a null pointer.
	EXPECT_EQ(B_BAD_VALUE, info.SetTo(&unset));
	EXPECT_EQ(B_BAD_VALUE, info.SetTo(nullptr));
}

}  // namespace
