#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "BootNamespace.h"
#include "Message.h"
#include "MimeType.h"
#include "MimeTypeBatch.h"
#include "TestEnv.h"

namespace fs = std::filesystem;

namespace {

std::string EntryFile(const char* relative)
{
	return layer::HostPath(std::string("/boot/home/config/settings/mime_db/") + relative);
}

// What another thread, which has no group open, reads of a type: as other processes do.
struct Seen {
	bool installed = false;
	std::string shortDescription;
	std::string longDescription;
	std::string preferredApp;
};

Seen SeenElsewhere(const char* typeName)
{
	Seen seen;
	std::thread reader([&] {
		BMimeType type(typeName);
		seen.installed = type.IsInstalled();
		char buffer[B_MIME_TYPE_LENGTH];
		if (type.GetShortDescription(buffer) == B_OK)
			seen.shortDescription = buffer;
		if (type.GetLongDescription(buffer) == B_OK)
			seen.longDescription = buffer;
		if (type.GetPreferredApp(buffer) == B_OK)
			seen.preferredApp = buffer;
	});
	reader.join();
	return seen;
}

std::string ShortDescription(const BMimeType& type)
{
	char buffer[B_MIME_TYPE_LENGTH];
	return type.GetShortDescription(buffer) == B_OK ? buffer : "";
}

}  // namespace

TEST(MimeTypeBatch, AGroupIsStoredWholeAtItsEndAndReadBackByItsOwnThreadBefore)
{
	BMimeType type("text/x-Orvane");
	layer::MimeTypeBatch batch;
	ASSERT_EQ(type.Install(), B_OK);
	EXPECT_EQ(type.Install(), B_FILE_EXISTS);
	ASSERT_EQ(type.SetShortDescription("Orvane"), B_OK);
	ASSERT_EQ(type.SetLongDescription("Events Managment "), B_OK);
	ASSERT_EQ(type.SetPreferredApp("application/x-Event"), B_OK);
	BMessage extensions;
	extensions.AddString("extensions", "ics");
	ASSERT_EQ(type.SetFileExtensions(&extensions), B_OK);
	std::string mini(16 * 16, '\x11');
	ASSERT_EQ(type.SetIconBits(mini.data(), mini.size(), B_MINI_ICON), B_OK);
	// A refused value is refused at once, not at the end.
	EXPECT_EQ(type.SetIconBits(mini.data(), 10, B_LARGE_ICON), B_BAD_VALUE);

	EXPECT_TRUE(type.IsInstalled());
	EXPECT_TRUE(BMimeType("text").IsInstalled());
	EXPECT_EQ(ShortDescription(type), "Orvane");
	BMessage read;
	ASSERT_EQ(type.GetFileExtensions(&read), B_OK);
	const char* extension = nullptr;
	ASSERT_EQ(read.FindString("extensions", 0, &extension), B_OK);
	EXPECT_STREQ(extension, "ics");

	EXPECT_FALSE(SeenElsewhere("text/x-Orvane").installed);
	EXPECT_FALSE(fs::exists(EntryFile("text/x-orvane")));

	ASSERT_EQ(batch.Commit(), B_OK);
	Seen seen = SeenElsewhere("text/x-Orvane");
	EXPECT_TRUE(seen.installed);
	EXPECT_EQ(seen.shortDescription, "Orvane");
	EXPECT_EQ(seen.longDescription, "Events Managment ");
	EXPECT_EQ(seen.preferredApp, "application/x-Event");
	std::string bits;
	ASSERT_EQ(type.GetIconBits(&bits, B_MINI_ICON), B_OK);
	EXPECT_EQ(bits, mini);
	EXPECT_EQ(type.GetIconBits(&bits, B_LARGE_ICON), B_ENTRY_NOT_FOUND);
	for (const auto& item : fs::directory_iterator(EntryFile("text")))
		EXPECT_EQ(item.path().filename().string().find("@tmp"), std::string::npos);
}

// The group's changes are made on the entry as it is stored when the group ends, so what
// others changed meanwhile stays unless the group changed the same property.
TEST(MimeTypeBatch, ChangesOthersMadeMeanwhileAreKept)
{
	BMimeType type("text/x-shared");
	ASSERT_EQ(type.SetShortDescription("old short"), B_OK);
	ASSERT_EQ(type.SetLongDescription("old long"), B_OK);
	{
		layer::MimeTypeBatch batch;
		ASSERT_EQ(type.SetShortDescription("group short"), B_OK);
		std::thread other([] {
			BMimeType shared("text/x-shared");
			EXPECT_EQ(shared.SetLongDescription("other long"), B_OK);
			EXPECT_EQ(shared.SetShortDescription("other short"), B_OK);
			EXPECT_EQ(shared.SetPreferredApp("application/x-other"), B_OK);
		});
		other.join();
		// The group's own view: its change over what is stored now.
		EXPECT_EQ(ShortDescription(type), "group short");
		char buffer[B_MIME_TYPE_LENGTH];
		ASSERT_EQ(type.GetLongDescription(buffer), B_OK);
		EXPECT_STREQ(buffer, "other long");
	}
	Seen seen = SeenElsewhere("text/x-shared");
	EXPECT_EQ(seen.shortDescription, "group short");
	EXPECT_EQ(seen.longDescription, "other long");
	EXPECT_EQ(seen.preferredApp, "application/x-other");
}

TEST(MimeTypeBatch, OnlyTheOutermostGroupStores)
{
	BMimeType type("text/x-nested");
	layer::MimeTypeBatch outer;
	{
		layer::MimeTypeBatch inner;
		ASSERT_EQ(type.SetShortDescription("inner"), B_OK);
		EXPECT_EQ(inner.Commit(), B_OK);
	}
	EXPECT_FALSE(SeenElsewhere("text/x-nested").installed);
	ASSERT_EQ(type.SetLongDescription("outer"), B_OK);
	ASSERT_EQ(outer.Commit(), B_OK);
	Seen seen = SeenElsewhere("text/x-nested");
	EXPECT_EQ(seen.shortDescription, "inner");
	EXPECT_EQ(seen.longDescription, "outer");
	// A group that has ended gathers nothing more: this change is stored at once.
	EXPECT_EQ(outer.Commit(), B_OK);
	ASSERT_EQ(type.SetShortDescription("after"), B_OK);
	EXPECT_EQ(SeenElsewhere("text/x-nested").shortDescription, "after");
}

// Delete is not gathered: it drops the group's changes to the type and removes it at once.
TEST(MimeTypeBatch, DeleteInAGroupRemovesAtOnceAndALaterInstallStartsAfresh)
{
	BMimeType type("text/x-stale");
	ASSERT_EQ(type.SetShortDescription("stale"), B_OK);
	ASSERT_EQ(type.SetLongDescription("stale long"), B_OK);
	layer::MimeTypeBatch batch;
	ASSERT_EQ(type.SetShortDescription("pending"), B_OK);
	ASSERT_EQ(type.Delete(), B_OK);
	EXPECT_FALSE(type.IsInstalled());
	EXPECT_FALSE(SeenElsewhere("text/x-stale").installed);
	EXPECT_EQ(type.Delete(), B_ENTRY_NOT_FOUND);

	// A type that only the group had is deleted without having been stored.
	BMimeType gathered("text/x-gathered");
	ASSERT_EQ(gathered.Install(), B_OK);
	EXPECT_EQ(gathered.Delete(), B_OK);
	EXPECT_FALSE(gathered.IsInstalled());

	ASSERT_EQ(type.Install(), B_OK);
	ASSERT_EQ(type.SetShortDescription("fresh"), B_OK);
	ASSERT_EQ(batch.Commit(), B_OK);
	Seen seen = SeenElsewhere("text/x-stale");
	EXPECT_TRUE(seen.installed);
	EXPECT_EQ(seen.shortDescription, "fresh");
	EXPECT_EQ(seen.longDescription, "");
	EXPECT_FALSE(SeenElsewhere("text/x-gathered").installed);
}

// A type that cannot be stored is reported by Commit; the others of the group are stored.
TEST(MimeTypeBatch, ATypeThatCannotBeStoredIsReportedAndTheOthersAreStored)
{
	ASSERT_EQ(BMimeType("text/x-first").Install(), B_OK);
	// A file where the supertype's folder would go.
	std::ofstream(EntryFile("blocked")) << "not a folder";
	layer::MimeTypeBatch batch;
	ASSERT_EQ(BMimeType("blocked/x-type").SetShortDescription("lost"), B_OK);
	ASSERT_EQ(BMimeType("text/x-first").SetShortDescription("kept"), B_OK);
	EXPECT_EQ(batch.Commit(), B_NOT_A_DIRECTORY);
	EXPECT_FALSE(SeenElsewhere("blocked/x-type").installed);
	EXPECT_EQ(SeenElsewhere("text/x-first").shortDescription, "kept");
}

TEST(MimeTypeBatch, ARegisteredApplicationJoinsTheGroup)
{
	{
		layer::MimeTypeBatch batch;
		ASSERT_EQ(layer::RegisterApplication("application/x-Event", "/boot/apps/Orvane/Orvane",
			"Orvane"), B_OK);
		entry_ref hint;
		ASSERT_EQ(BMimeType("application/x-Event").GetAppHint(&hint), B_OK);
		EXPECT_STREQ(hint.Path(), "/boot/apps/Orvane/Orvane");
		EXPECT_FALSE(SeenElsewhere("application/x-Event").installed);
	}
	Seen seen = SeenElsewhere("application/x-Event");
	EXPECT_EQ(seen.preferredApp, "application/x-Event");
	EXPECT_EQ(seen.shortDescription, "Orvane");
}
