#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "BootNamespace.h"
#include "Directory.h"
#include "LayerTesting.h"
#include "Node.h"
#include "ReplacementFile.h"
#include "TestEnv.h"

namespace fs = std::filesystem;

namespace {

const char kFolder[] = "/boot/home/events";

std::string Read(const std::string& path)
{
	std::ifstream in(layer::HostPath(path));
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

status_t Replace(const std::string& path, const std::string& text)
{
	ReplacementFile file(path);
	status_t status = file.InitCheck();
	if (status == B_OK)
		status = file.Write(text.data(), text.size());
	return status == B_OK ? file.Commit() : status;
}

// A temporary as an interrupted writer leaves it, a day old or just made.
void Plant(const std::string& name, bool old)
{
	const std::string path = std::string(kFolder) + "/" + name;
	std::ofstream(layer::HostPath(path)) << "half";
	if (old) {
		BNode node(path.c_str());
		ASSERT_EQ(node.SetModificationTime(orv_test::kTestNow - 24 * 3600), B_OK);
	}
}

}  // namespace

// The folder is read once; each file's writer still removes only its own stale temporaries,
// also when its file is written after the first one.
TEST(ReplacementFileTest, StaleTemporariesGoWithTheirOwnFilesWriter)
{
	create_directory(kFolder, 0755);
	struct Planted {
		const char* name;
		bool old;
		bool keptAfterDentist;
		bool keptAfterBoth;
	};
	const Planted planted[] = {
		{".Dentist.4711.4712.3", true, false, false},
		{".Dentist.4711.4712.4", false, true, true},  // its writer may still be at it
		{".Haircut.4711.4712.9", true, true, false},
		{".Haircut.notes", true, true, true},  // not one of ours
		{".Lunch.4711.4712.5", true, true, true},  // Lunch is not written here
		{".Dentist.4711.4712", true, true, true},
	};
	for (const Planted& p : planted)
		Plant(p.name, p.old);
	const fs::path host = layer::HostPath(std::string(kFolder));

	ASSERT_EQ(Replace(std::string(kFolder) + "/Dentist", "one"), B_OK);
	for (const Planted& p : planted)
		EXPECT_EQ(fs::exists(host / p.name), p.keptAfterDentist) << p.name;
	ASSERT_EQ(Replace(std::string(kFolder) + "/Haircut", "two"), B_OK);
	for (const Planted& p : planted)
		EXPECT_EQ(fs::exists(host / p.name), p.keptAfterBoth) << p.name;
	EXPECT_EQ(Read(std::string(kFolder) + "/Dentist"), "one");
	EXPECT_EQ(Read(std::string(kFolder) + "/Haircut"), "two");
}

// A stale temporary that the walk saw but that a writer finished or renamed since is not
// taken for stale again: only what still is an old file goes.
TEST(ReplacementFileTest, ATemporaryMadeFreshSinceTheWalkStays)
{
	create_directory(kFolder, 0755);
	Plant(".Dentist.4711.4712.3", true);
	Plant(".Haircut.4711.4712.3", true);
	ASSERT_EQ(Replace(std::string(kFolder) + "/Dentist", "one"), B_OK);
	// Another writer of Haircut took the name again and is at it now.
	Plant(".Haircut.4711.4712.3", false);
	ASSERT_EQ(Replace(std::string(kFolder) + "/Haircut", "two"), B_OK);
	EXPECT_TRUE(fs::exists(fs::path(layer::HostPath(std::string(kFolder))) / ".Haircut.4711.4712.3"));
	EXPECT_FALSE(fs::exists(fs::path(layer::HostPath(std::string(kFolder))) / ".Dentist.4711.4712.3"));
}
