/*
 * Checks what gets started, shown or written when work is handed to the file manager, the browser,
 * the watcher or an export file. The launch tests put StandIn scripts at /boot paths, register
 * signatures or preferred apps where needed, call a hand-off function and compare the arguments
 * the script recorded. Boxes are read and closed through TakeInfoBox after the hand-off has
 * returned. The argument file outlives a launch, so a StandIn that is started twice needs Forget()
 * in between, or Arguments() would return the old list at once.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Directory.h"
#include "Entry.h"
#include "EventFiles.h"
#include "HandOffTestSupport.h"
#include "HandOffs.h"
#include "InterfaceTesting.h"
#include "Message.h"
#include "MimeType.h"

using handoff_test::ReadBootFile;
using handoff_test::StandIn;
using handoff_test::TakeInfoBox;
using handoff_test::WriteBootFile;
using Lines = std::vector<std::string>;

namespace {

class HandOffsTest : public testing::Test {
protected:
	// The information boxes are real windows, so a display has to be in place before a hand-off
	// can open one.
	void SetUp() override { layer::UseHeadlessDisplay(); }
};

}  // namespace

TEST_F(HandOffsTest, EveryQueryKindOpensItsTargetInTheFileManager)
{
	StandIn tracker(kTrackerPath);
	const std::string queries = "/boot/home/config/settings/Orvane/";
	struct Case {
		int kind;
		std::string target;
	};
	// Kinds 1 to 6 have a query file each. 7, 0 and -3 stand for numbers outside that range and
	// fall back to Ev_Aktiv, while 80 and 83 lead to fixed paths that are no queries.
	const Case cases[] = {
		{1, queries + "Ev_Aktiv"},
		{2, queries + "Ev_Idle"},
		{3, queries + "Ev_Url"},
		{4, queries + "Ev_Mail"},
		{5, queries + "Ev_Rule"},
		{6, queries + "Ev_Warn"},
		{7, queries + "Ev_Aktiv"},
		{0, queries + "Ev_Aktiv"},
		{-3, queries + "Ev_Aktiv"},
		{80, "/boot/home/people"},
		{83, "/boot/system/apps/StyledEdit"},
	};
	for (const Case& c : cases) {
		// Arguments() waits only until the file exists. Without this, kind 2 would be compared
		// with the path left behind by kind 1.
		tracker.Forget();
		OpenQuery(c.kind, nullptr);
		EXPECT_EQ(tracker.Arguments(), Lines{c.target}) << "kind " << c.kind;
	}
	// The home folder is /boot/home here, so no kind asks for the administrator.
	EXPECT_FALSE(TakeInfoBox(handoff_test::kNoBoxWait).shown);
}

TEST_F(HandOffsTest, Kind40OpensTheGivenFileAndKind84TheTimePreferences)
{
	StandIn tracker(kTrackerPath);
	// The name holds spaces and a semicolon. The path arrives as one recorded line only if it is
	// passed on as a single argument and no shell splits it.
	std::string path = orv_test::MakeEvent({.name = "Dentist at ten; rm -rf ~"});
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK);
	OpenQuery(40, &ref);
	EXPECT_EQ(tracker.Arguments(), Lines{path});

	StandIn time("/boot/system/preferences/Time");
	time.As("application/x-vnd.Haiku-Time", "/boot/system/preferences/Time");
	tracker.Forget();
	OpenQuery(84, nullptr);
	EXPECT_EQ(tracker.Arguments(), Lines{"/boot/system/preferences/Time"});
	EXPECT_FALSE(time.Ran());

	// Without a file there is nothing to open, and nothing is started.
	tracker.Forget();
	OpenQuery(40, nullptr);
	EXPECT_EQ(QueryTargetPath(40, nullptr), "");
	EXPECT_FALSE(tracker.Ran());
}

TEST_F(HandOffsTest, ANewEventOpensTheEditorsFileThroughTheFileManager)
{
	StandIn tracker(kTrackerPath);
	// Creating the StandIn puts a file at the editor's path. The next test leaves that out and
	// gets the failure box instead.
	StandIn editor("/boot/apps/Orvane/Orvane");
	editor.As("application/x-Event", "/boot/apps/Orvane/Orvane");
	OpenForNewEvent();
	EXPECT_EQ(tracker.Arguments(), Lines{"/boot/apps/Orvane/Orvane"});
	EXPECT_FALSE(TakeInfoBox(handoff_test::kNoBoxWait).shown);
}

TEST_F(HandOffsTest, ANewEventWithoutTheEditorSaysWhereItLooked)
{
	StandIn tracker(kTrackerPath);
	// Registers the signature without creating a file at the path, so the lookup yields a path
	// where nothing exists.
	ASSERT_EQ(layer::RegisterApplication("application/x-Event", "/boot/apps/Orvane/Orvane"), B_OK);
	OpenForNewEvent();
	handoff_test::Box box = TakeInfoBox();
	ASSERT_TRUE(box.shown);
	// The box names the path that failed and then the command line, file manager first and editor
	// path second.
	EXPECT_EQ(box.text, "  launchpoint: \n'/boot/apps/Orvane/Orvane' FAIL\n  Launch:\n"
		"/boot/system/Tracker /boot/apps/Orvane/Orvane");
	EXPECT_EQ(box.button, " Aha ");
	EXPECT_FALSE(tracker.Ran());
}

TEST_F(HandOffsTest, TheWatcherIsStartedFromItsApplicationFile)
{
	StandIn watcher("/boot/apps/Orvane/Tesvar");
	watcher.As("application/x-vnd.VorivEvizori", "/boot/apps/Orvane/Tesvar");
	WatcherStarten();
	// An empty list means the watcher ran without arguments. Had it not run, the list would hold
	// the entry "<never ran>" and the comparison would fail.
	EXPECT_EQ(watcher.Arguments(), Lines{});
}

TEST_F(HandOffsTest, TheLinkIsCutFromHttpToItsEnd)
{
	struct Case {
		const char* text;
		const char* link;
	};
	// The search ignores case but keeps the spelling found, and it needs the colon: "https:" does
	// not match, so that text yields the later "http: counts". There the blank at index 5 is too
	// early to end the link, as it is in "http: x".
	const Case cases[] = {
		{"http://example.org/a", "http://example.org/a"},
		{"See HTTP://Example.org/x for more", "HTTP://Example.org/x"},
		{"first\nhttp://a.example/p?q=1\nsecond line", "http://a.example/p?q=1"},
		{"x http://a.example/p\r\nnext", "http://a.example/p"},
		{"x https://secure.example/ only http: counts", "http: counts"},
		// Breaks up to the seventh character are no end of the link; pairs go.
		{"http:\n\r//short.example/ tail", "http://short.example/"},
		{"http: x", "http: x"},
		{"no link here", ""},
	};
	for (const Case& c : cases)
		EXPECT_EQ(LinkOfText(c.text), c.link) << c.text;
}

TEST_F(HandOffsTest, TheLinkGoesToTheBrowserAsItsOneArgument)
{
	StandIn browser("/boot/system/apps/WebBridge");
	browser.As("application/x-vnd.Layer-WebBridge", "/boot/system/apps/WebBridge");
	// The preferred app of text/html decides which program gets the link.
	ASSERT_EQ(BMimeType("text/html").SetPreferredApp("application/x-vnd.Layer-WebBridge"), B_OK);

	// The link ends at the first blank, so "b;c $(id)" and the second line must not reach the
	// browser, neither as part of the link nor as further arguments.
	OpenThisUrl("Agenda: http://example.org/a b;c $(id)\nmore", false);
	EXPECT_EQ(browser.Arguments(), Lines{"http://example.org/a"});
	EXPECT_FALSE(TakeInfoBox(handoff_test::kNoBoxWait).shown);

	browser.Forget();
	// With true as the second argument the link is also shown in a box, and the browser still gets
	// it.
	OpenThisUrl("http://example.org/shown", true);
	handoff_test::Box box = TakeInfoBox();
	EXPECT_EQ(box.text, "http://example.org/shown");
	EXPECT_EQ(box.button, "Doit");
	EXPECT_EQ(browser.Arguments(), Lines{"http://example.org/shown"});
}

TEST_F(HandOffsTest, ShortTextsAndTextsWithoutALinkOnlyShowABox)
{
	StandIn browser("/boot/system/apps/WebBridge");
	browser.As("application/x-vnd.Layer-WebBridge", "/boot/system/apps/WebBridge");
	ASSERT_EQ(BMimeType("text/html").SetPreferredApp("application/x-vnd.Layer-WebBridge"), B_OK);

	// Four characters are too short for a link. With false this passes silently, with true it
	// gives a box.
	OpenThisUrl("http", false);
	EXPECT_FALSE(TakeInfoBox(handoff_test::kNoBoxWait).shown);
	OpenThisUrl("http", true);
	handoff_test::Box box = TakeInfoBox();
	EXPECT_EQ(box.text, "http");
	EXPECT_EQ(box.button, "URL to Short!");

	// A longer text without "http:" is reported even with false, unlike the short one above.
	OpenThisUrl("ftp://example.org", false);
	box = TakeInfoBox();
	EXPECT_EQ(box.text, "ftp://example.org");
	EXPECT_EQ(box.button, "no http");
	EXPECT_FALSE(browser.Ran());
}

TEST_F(HandOffsTest, ExportWritesTheTextIntoTheChosenFileAndRefusesOtherMessages)
{
	// The old content is far longer than the 30 bytes saved later, so a tail left over from it
	// would show up in the final comparison.
	WriteBootFile("/boot/home/export.ics", std::string(5000, 'x'));
	entry_ref home;
	ASSERT_EQ(get_ref_for_path("/boot/home", &home), B_OK);

	// The message does carry a text, so the refusal cannot come from a missing one, which has its
	// own box, "no Text ? ".
	BMessage wrong(uint32(0x6f746865));
	wrong.AddString("savetext", "BEGIN:VCALENDAR\n");
	ExportStarten(&wrong);
	handoff_test::Box box = TakeInfoBox();
	EXPECT_EQ(box.text, "oops.. ");
	EXPECT_EQ(box.button, "Darn");

	BMessage empty(kExportMessage);
	empty.AddRef("directory", &home);
	empty.AddString("name", "export.ics");
	ExportStarten(&empty);
	box = TakeInfoBox();
	EXPECT_EQ(box.text, "no Text ? ");
	EXPECT_EQ(box.button, "ok");
	// A message without text must leave the existing file untouched, not empty it.
	EXPECT_EQ(ReadBootFile("/boot/home/export.ics"), std::string(5000, 'x'));

	BMessage save(kExportMessage);
	save.AddRef("directory", &home);
	save.AddString("name", "export.ics");
	save.AddString("savetext", "BEGIN:VCALENDAR\nEND:VCALENDAR\n");
	ExportStarten(&save);
	EXPECT_EQ(ReadBootFile("/boot/home/export.ics"), "BEGIN:VCALENDAR\nEND:VCALENDAR\n");
	EXPECT_FALSE(TakeInfoBox(handoff_test::kNoBoxWait).shown);

	// A null message is answered with the same button as a message of the wrong kind.
	ExportStarten(nullptr);
	EXPECT_EQ(TakeInfoBox().button, "Darn");
}

TEST_F(HandOffsTest, ExportReplacesALinkAtTheChosenNameAndLeavesItsTargetAlone)
{
	WriteBootFile("/boot/home/precious", "the user's own text\n");
	std::string chosen = layer::HostPath("/boot/home/export.ics");
	// Both ends are host paths, because the link is made directly in the host's file system.
	std::filesystem::create_symlink(layer::HostPath("/boot/home/precious"), chosen);
	entry_ref home;
	ASSERT_EQ(get_ref_for_path("/boot/home", &home), B_OK);

	BMessage save(kExportMessage);
	save.AddRef("directory", &home);
	save.AddString("name", "export.ics");
	save.AddString("savetext", "BEGIN:VCALENDAR\nEND:VCALENDAR\n");
	ExportStarten(&save);
	EXPECT_EQ(ReadBootFile("/boot/home/precious"), "the user's own text\n");
	// is_symlink looks at the name itself without following it, so this shows that the link was
	// replaced and not written through.
	EXPECT_FALSE(std::filesystem::is_symlink(chosen));
	EXPECT_EQ(ReadBootFile("/boot/home/export.ics"), "BEGIN:VCALENDAR\nEND:VCALENDAR\n");

	// A name that leads out of the chosen folder writes nothing.
	BMessage escape(kExportMessage);
	escape.AddRef("directory", &home);
	// Seen from /boot/home this name resolves to /boot/outside.ics, the path checked below.
	escape.AddString("name", "../outside.ics");
	escape.AddString("savetext", "BEGIN:VCALENDAR\n");
	ExportStarten(&escape);
	EXPECT_FALSE(std::filesystem::exists(layer::HostPath("/boot/outside.ics")));
}
