/*
 * Checks what the editor's application object does at its start and how it opens windows. Creating
 * the object is the start: App() makes it on first use, and fApp.reset() followed by App() plays a
 * second start on the same settings and type database. The first tests look at the files, indexes
 * and file type a start leaves behind; the later ones at window positions, arguments and refs.
 * Whatever a start is meant to find has to be in place before App() or OpenNew() is called.
 */
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "BootNamespace.h"
#include "EditorTestSupport.h"
#include "EventFiles.h"
#include "EventTypeColumns.h"
#include "EventIcons.h"
#include "Message.h"
#include "MimeType.h"
#include "NodeInfo.h"
#include "Path.h"
#include "Volume.h"
#include "VolumeRoster.h"
#include "fs_index.h"

using namespace editor_test;

namespace {

class EventAppTest : public EditorTest {
protected:
	static std::string Settings(const char* name)
	{
		return std::string(kSettingsFolder) + "/" + name;
	}

	static void WriteStoredPosition(float x, float y)
	{
		create_directory(kSettingsFolder, 0755);
		// The position is two raw floats at the very start of the file's data. The file is not
		// erased, so a second call replaces those eight bytes and leaves the rest.
		BFile prefs(Settings("Orvane_settings").c_str(), B_READ_WRITE | B_CREATE_FILE);
		float point[2] = {x, y};
		prefs.Write(point, sizeof(point));
	}

	static BPoint LeftTop(BWindow* window)
	{
		EXPECT_TRUE(window->Lock());
		BPoint where = window->Frame().LeftTop();
		window->Unlock();
		return where;
	}

	// Counts editors only, since alerts are in the application's window list too.
	int32 EditorWindows()
	{
		int32 count = 0;
		for (int32 i = 0; BWindow* window = App()->WindowAt(i); i++)
			count += dynamic_cast<TEventWindow*>(window) != nullptr ? 1 : 0;
		return count;
	}
};

}  // namespace

TEST_F(EventAppTest, FirstStartPreparesSettingsQueriesIndexesAndTheType)
{
	// Nothing more than creating the object is needed; all that follows is read from disk, the
	// volume and the type database.
	App();
	EXPECT_TRUE(BEntry(Settings("Orvane_settings").c_str()).Exists());
	EXPECT_NE(App()->fPrefs, nullptr);

	struct Query {
		const char* name;
		const char* predicate;
	};
	// The bracket pairs make a match ignore case, so "oops" is found as well as "OOPS". The two
	// EVENT:Extd patterns go by capitals: '-U*' needs a U in second place, '*M*' an M anywhere.
	const Query queries[] = {
		{"Ev_Rule", "((EVENT:Alarm=Rule)&&(BEOS:TYPE=='text/x-Orvane'))"},
		{"Ev_Aktiv", "((EVENT:Alarm!='[nN][oO][nN][eE]')&&(BEOS:TYPE=='text/x-Orvane'))"},
		{"Ev_Idle", "((EVENT:Alarm=None)&&(BEOS:TYPE=='text/x-Orvane'))"},
		{"Ev_Warn", "((EVENT:Warn=='[oO][oO][pP][sS]')&&(BEOS:TYPE=='text/x-Orvane'))"},
		{"Ev_Url", "EVENT:Extd=='-U*'"},
		{"Ev_Mail", "EVENT:Extd=='*M*'"}};
	for (const Query& query : queries) {
		SCOPED_TRACE(query.name);
		std::string path = Settings(query.name);
		EXPECT_EQ(TextAttr(path.c_str(), "_trk/qrystr"), query.predicate);
		EXPECT_EQ(TextAttr(path.c_str(), "_trk/qryinitstr"), query.predicate);
		BNode node(path.c_str());
		char type[B_MIME_TYPE_LENGTH] = "";
		BNodeInfo(&node).GetType(type);
		EXPECT_STREQ(type, "application/x-vnd.Be-query");
	}

	BVolume boot;
	BVolumeRoster().GetBootVolume(&boot);
	// Indexes belong to a volume, so they are looked up on the boot volume's device.
	for (const char* index : {"EVENT:Start", "EVENT:End", "EVENT:Description", "EVENT:Alarm",
			"EVENT:Extd", "EVENT:Warn"}) {
		index_info info;
		ASSERT_EQ(fs_stat_index(boot.Device(), index, &info), B_OK) << index;
		EXPECT_EQ(info.type, uint32(B_STRING_TYPE)) << index;
	}

	BMimeType type("text/x-Orvane");
	ASSERT_TRUE(type.IsInstalled());
	char text[B_MIME_TYPE_LENGTH];
	ASSERT_EQ(type.GetShortDescription(text), B_OK);
	EXPECT_STREQ(text, "Orvane");
	ASSERT_EQ(type.GetLongDescription(text), B_OK);
	EXPECT_STREQ(text, "Events Managment ");
	ASSERT_EQ(type.GetPreferredApp(text), B_OK);
	EXPECT_STREQ(text, "application/x-Event");
	BMessage extensions;
	ASSERT_EQ(type.GetFileExtensions(&extensions), B_OK);
	EXPECT_STREQ(extensions.GetString("extensions", 0, ""), "ics");
	EXPECT_STREQ(extensions.GetString("extensions", 1, ""), "vcs");
	// Icons hold one byte per pixel: 1024 bytes for size 32 and 256 for size 16.
	for (int size : {32, 16}) {
		std::string bits;
		ASSERT_EQ(type.GetIconBits(&bits, icon_size(size)), B_OK) << size;
		EXPECT_EQ(bits, EventIconBits(size));
		EXPECT_EQ(bits.size(), size_t(size * size));
	}

	BMessage info;
	ASSERT_EQ(type.GetAttrInfo(&info), B_OK);
	orv_test::ExpectEventColumns(info);
}

TEST_F(EventAppTest, ASecondStartWritesNoQueryFileAndKeepsAGoodType)
{
	App();
	fApp.reset();
	// The missing file is the probe: if a second start wrote the queries again, it would be back.
	ASSERT_EQ(BEntry(Settings("Ev_Url").c_str()).Remove(), B_OK);
	// A column the user added stays: the type counts as good.
	BMimeType type("text/x-Orvane");
	// The stored columns are read and extended, so the set still holds the Summary column by which
	// a type counts as good.
	BMessage info;
	ASSERT_EQ(type.GetAttrInfo(&info), B_OK);
	info.AddString("attr:public_name", "Mine");
	ASSERT_EQ(type.SetAttrInfo(&info), B_OK);

	App();
	EXPECT_FALSE(BEntry(Settings("Ev_Url").c_str()).Exists());
	EXPECT_TRUE(BEntry(Settings("Ev_Mail").c_str()).Exists());
	BMessage again;
	ASSERT_EQ(type.GetAttrInfo(&again), B_OK);
	// The built-in columns take the places 0 to 11, so the added one is number 12. A reinstalled
	// type would have nothing there.
	EXPECT_STREQ(again.GetString("attr:public_name", 12, ""), "Mine");
}

TEST_F(EventAppTest, LaterStartsRewriteTheTypeOnlyWhenTheProgramMoved)
{
	const char* const kFirst = "/boot/apps/Orvane/Orvane";
	const char* const kMoved = "/boot/home/apps/Orvane";
	const std::string entry = layer::HostPath("/boot/home/config/settings/mime_db/text/x-orvane");
	// Inode and nanoseconds together show a rewrite, whether the database file is replaced by a
	// new one or written in place.
	auto stamp = [&] {
		struct stat st = {};
		stat(entry.c_str(), &st);
		return std::make_pair(st.st_ino, st.st_mtim.tv_nsec);
	};
	// A missing hint becomes a readable text, so a failed comparison shows what was found.
	auto hint = [] {
		entry_ref ref;
		return BMimeType("text/x-Orvane").GetAppHint(&ref) == B_OK ? std::string(ref.Path())
			: std::string("(none)");
	};
	for (const char* program : {kFirst, kMoved}) {
		BPath folder;
		BPath(program).GetParent(&folder);
		create_directory(folder.Path(), 0755);
		BFile(program, B_READ_WRITE | B_CREATE_FILE).SetPermissions(0755);
	}
	App();
	fApp.reset();
	// The first start ran before any program was registered; the next one finds this path and
	// stores it as the hint.
	ASSERT_EQ(layer::RegisterApplication("application/x-Event", kFirst), B_OK);
	App();
	fApp.reset();
	EXPECT_EQ(hint(), kFirst);
	// Taken after the hint has been written, so the start that follows has nothing left to change.
	const auto written = stamp();
	App();
	fApp.reset();
	EXPECT_EQ(stamp(), written) << "an unchanged hint is not written again";
	EXPECT_EQ(hint(), kFirst);
	ASSERT_EQ(layer::RegisterApplication("application/x-Event", kMoved), B_OK);
	App();
	EXPECT_EQ(hint(), kMoved);
}

// The type exists already but has only a foreign column, so being installed is not enough to be
// kept. Finding Summary at 0 and NextAlarm at 11 shows that the old column was replaced and that
// the new ones were not added behind it.
TEST_F(EventAppTest, ATypeWithoutTheSummaryColumnIsInstalledAfresh)
{
	BMimeType type("text/x-Orvane");
	ASSERT_EQ(type.Install(), B_OK);
	BMessage stale;
	stale.AddString("attr:public_name", "Old");
	stale.AddString("attr:name", "EVENT:Old");
	ASSERT_EQ(type.SetAttrInfo(&stale), B_OK);
	App();
	BMessage info;
	ASSERT_EQ(type.GetAttrInfo(&info), B_OK);
	EXPECT_STREQ(info.GetString("attr:public_name", 0, ""), "Summary");
	EXPECT_STREQ(info.GetString("attr:public_name", 11, ""), "NextAlarm");
}

TEST_F(EventAppTest, NewWindowsCascadeAndWrapAtTheScreenEdges)
{
	struct Case {
		int32 width, height;
		int windows;
		std::vector<BPoint> expected;
	};
	// Each new window moves 20 right and 20 down. The two directions wrap separately: on the low
	// screen the left edge still moves on to 156 while the top goes back to 25, and on the narrow
	// one the top still moves on to 90.
	const Case cases[] = {
		{1024, 768, 3, {BPoint(136, 70), BPoint(156, 90), BPoint(176, 110)}},
		// 346 + 20 reaches below 360: the next window starts at top 25.
		{800, 360, 2, {BPoint(136, 70), BPoint(156, 25)}},
		// 706 + 20 lies right of 720: the next one starts at left 6.
		{720, 768, 2, {BPoint(136, 70), BPoint(6, 90)}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
		layer::SetHeadlessScreen(c.width, c.height);
		for (int i = 0; i < c.windows; i++)
			EXPECT_EQ(LeftTop(OpenNew()), c.expected[size_t(i)]) << i;
		// Windows go before the application that owns them. The new object in the next round
		// starts the cascade from the beginning, on the new screen size.
		CloseAll();
		fApp.reset();
	}
}

TEST_F(EventAppTest, AStoredPositionOnTheScreenPlacesTheFirstWindow)
{
	struct Case {
		BPoint stored;
		BPoint expected;
	};
	// 5000 lies outside the 1024 x 768 screen, so the second position is dropped for the default
	// one.
	const Case cases[] = {
		{BPoint(300, 200), BPoint(300, 200)},
		{BPoint(5000, 5000), BPoint(136, 70)},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::to_string(c.stored.x));
		// Written before OpenNew, which creates the application object and so has the stored
		// position read.
		WriteStoredPosition(c.stored.x, c.stored.y);
		EXPECT_EQ(LeftTop(OpenNew()), c.expected);
		CloseAll();
		fApp.reset();
	}
}

TEST_F(EventAppTest, FieldArgumentsFillOneNewWindow)
{
	std::string summary = "EVENT:Summary Dentist";
	std::string group = "EVENT:Group Health";
	std::string other = "--verbose";
	std::string bare = "EVENT:Description";
	// The pointers lead into the strings above, which have to outlive the call. Name and value
	// share one argument, parted by a blank; "--verbose" is passed over, and a name without a
	// value leaves its field empty.
	std::vector<char*> argv = {const_cast<char*>("Orvane"), other.data(), summary.data(),
		bare.data(), group.data()};
	App()->ArgvReceived(int32(argv.size()), argv.data());
	ASSERT_EQ(EditorWindows(), 1);
	auto* window = dynamic_cast<TEventWindow*>(App()->WindowAt(0));
	// Another window may come first in the list. The search is sure to end, because one editor was
	// counted just before.
	for (int32 i = 0; window == nullptr; i++)
		window = dynamic_cast<TEventWindow*>(App()->WindowAt(i));
	ASSERT_TRUE(layer::SyncWindow(window));
	ASSERT_TRUE(window->Lock());
	EXPECT_STREQ(window->View()->GetField(FIELD_SUMMARY), "Dentist");
	EXPECT_STREQ(window->View()->GetField(FIELD_GROUP), "Health");
	EXPECT_STREQ(window->View()->GetField(FIELD_DESCRIPTION), "");
	window->Unlock();

	// Without a field argument no window is opened, so the count stays at 1.
	std::vector<char*> ignored = {const_cast<char*>("Orvane"), other.data()};
	App()->ArgvReceived(int32(ignored.size()), ignored.data());
	EXPECT_EQ(EditorWindows(), 1);
}

TEST_F(EventAppTest, AFileAlreadyOpenIsNotOpenedTwice)
{
	std::string path = orv_test::MakeEvent({.name = "Dentist"});
	std::string missing = "/boot/home/events/Gone";
	BMessage refs(B_REFS_RECEIVED);
	entry_ref ref = RefFor(path);
	entry_ref gone = RefFor(missing);
	// One message names the event twice and a file that does not exist once: the repeat and the
	// missing file must open nothing.
	refs.AddRef("refs", &ref);
	refs.AddRef("refs", &gone);
	refs.AddRef("refs", &ref);
	App()->RefsReceived(&refs);
	EXPECT_EQ(EditorWindows(), 1);
	TEventWindow* window = App()->FindWindow(ref);
	ASSERT_NE(window, nullptr);
	ASSERT_TRUE(layer::SyncWindow(window));
	ASSERT_TRUE(window->Lock());
	EXPECT_STREQ(window->Title(), "Dentist");
	window->Unlock();
	// The same refs once more, now with the window already up from the earlier message.
	App()->RefsReceived(&refs);
	EXPECT_EQ(EditorWindows(), 1);
	EXPECT_EQ(App()->FindWindow(gone), nullptr);
}
