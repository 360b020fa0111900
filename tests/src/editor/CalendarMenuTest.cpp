// The editor's Import, Import Calendar and Export items reach the calendar library.
#include <string>

#include "Directory.h"
#include "EditorTestSupport.h"
#include "EventFiles.h"
#include "LayerTesting.h"
#include "TestEnv.h"

using namespace editor_test;
using orv_test::LocalTime;

namespace {

class CalendarMenuTest : public EditorTest {
protected:
	// Opens a window on a file holding `text`, chooses the menu item `what` and answers the
	// question about the end with "No".
	TEventWindow* ImportFrom(const char* path, const std::string& text, uint32 what)
	{
		create_directory("/boot/home/Desktop", 0755);
		{
			// The inner block closes the file before the editor opens it.
			BFile file(path, B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
			file.Write(text.data(), text.size());
		}
		TEventWindow* window = Open(path);
		window->PostMessage(what);
		// This question has a title of its own, so WaitForAlert, which looks for an untitled
		// window, would not find it.
		BAlert* alert = dynamic_cast<BAlert*>(layer::WaitForWindow("OrvaneAsk"));
		EXPECT_NE(alert, nullptr);
		if (alert != nullptr) {
			EXPECT_EQ(AlertText(alert), "move DTEND into DTSTART ?");
			Press(alert, 1);
		}
		// Syncing comes after the answer, so that the import has gone through before the caller
		// looks at the form.
		EXPECT_TRUE(layer::SyncWindow(window));
		return window;
	}
};

}  // namespace

TEST_F(CalendarMenuTest, ImportFillsTheFormFromTheFile)
{
	TEventWindow* window = ImportFrom("/boot/home/Desktop/one.txt",
		"BEGIN:VEVENT\r\nSUMMARY:Dentist\r\nLOCATION:Main St\r\nDTSTART:20100320T100000Z\r\n"
		"BEGIN:VALARM\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VEVENT\r\n", kMsgImport);
	OnWindow(window, [](TEventView* view) {
		EXPECT_STREQ(view->FieldControl(FIELD_SUMMARY)->Text(), "Dentist");
		EXPECT_STREQ(view->FieldControl(FIELD_LOCATION)->Text(), "Main St");
		// The minus sign of TRIGGER:-PT15M is dropped: the form shows the plain length of time.
		EXPECT_STREQ(view->AlarmText(), "PT15M");
		// The Z marks 10:00 as UTC; 11:00 is the same moment in the test's time zone, one hour
		// ahead on that day.
		EXPECT_EQ(view->StartMoment(), LocalTime(2010, 3, 20, 11));
		// Imported values count as unsaved changes.
		EXPECT_TRUE(view->CheckSave());
	});
}

// One event: the splitting of many is the calendar library's own test.
TEST_F(CalendarMenuTest, ImportCalendarWritesTheEvents)
{
	TEventWindow* window = ImportFrom("/boot/home/Desktop/Work.ics",
		"BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:Review\r\nDTSTART:20100321T100000\r\n"
		"RRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n", kMsgImportCalendar);
	// The file name joins the calendar's name without its suffix and the summary: Work.ics and
	// "Review" give Work.Review.
	EXPECT_EQ(TextAttr("/boot/home/events/Work.Review", E_SUMMARY), "Review");
	// The RRULE names no day, so day and hour come from DTSTART: 21 March 2010 is a Sunday, and
	// 10:00 has no Z and stays as it is.
	EXPECT_EQ(TextAttr("/boot/home/events/Work.Review", E_EXRULE), "W1 SU 10:00  #");
	OnWindow(window, [](TEventView* view) {
		EXPECT_STREQ(view->FieldControl(FIELD_SUMMARY)->Text(), "Review");
		EXPECT_STREQ(view->AlarmText(), "Rule");
	});
}

TEST_F(CalendarMenuTest, ExportKeepsTheUidInTheEvent)
{
	const std::string path = orv_test::MakeEvent({.name = "Dentist",
		.start = LocalTime(2010, 3, 20, 10)});
	TEventWindow* window = Open(path);
	window->PostMessage(kMsgExport);
	ASSERT_TRUE(layer::SyncWindow(window));
	// Exporting writes the new UID back to the event's own file; the second export has to find it
	// there or in the window and not make another.
	const std::string uid = TextAttr(path.c_str(), E_UID);
	EXPECT_NE(uid.find("@orvane"), std::string::npos);
	window->PostMessage(kMsgExport);
	ASSERT_TRUE(layer::SyncWindow(window));
	EXPECT_EQ(TextAttr(path.c_str(), E_UID), uid);
}

TEST_F(CalendarMenuTest, AnUnsavedEventKeepsItsUidFromExportToExportAndIntoItsFile)
{
	// Cuts out the text between "\nUID:", five characters long, and the next line feed. The
	// leading line feed keeps a match inside another line out. Without a UID line the result is
	// empty.
	auto uidOf = [](const std::string& text) {
		const size_t at = text.find("\nUID:");
		return at == std::string::npos ? std::string()
			: text.substr(at + 5, text.find('\n', at + 5) - at - 5);
	};
	TEventWindow* window = OpenNew();
	create_directory("/boot/home/events", 0755);
	// The temporary object creates an empty file and closes it at the end of the statement.
	BFile("/boot/home/events/Later", B_READ_WRITE | B_CREATE_FILE);
	entry_ref later;
	ASSERT_EQ(get_ref_for_path("/boot/home/events/Later", &later), B_OK);
	std::string uid;
	OnWindow(window, [&](TEventView* view) {
		view->SetField(FIELD_SUMMARY, "Dentist", true);
		uid = uidOf(view->ExportText());
		EXPECT_NE(uid.find("@orvane"), std::string::npos);
		// Time moves on between the two exports, so a UID made afresh from the clock would differ.
		layer::AdvanceClock(60 * 1000000LL);
		EXPECT_EQ(uidOf(view->ExportText()), uid);
		// Saving gives the form a file; the UID handed out before has to move into it, which the
		// attribute check below confirms.
		ASSERT_TRUE(view->NewFile(&later));
		EXPECT_EQ(uidOf(view->ExportText()), uid);
	});
	EXPECT_EQ(TextAttr("/boot/home/events/Later", E_UID), uid);

	// An imported event keeps the UID it came with.
	TEventWindow* imported = ImportFrom("/boot/home/Desktop/one.txt",
		"BEGIN:VEVENT\r\nUID:42@other.example\r\nSUMMARY:Review\r\nEND:VEVENT\r\n", kMsgImport);
	OnWindow(imported, [&](TEventView* view) {
		EXPECT_EQ(uidOf(view->ExportText()), "42@other.example");
		EXPECT_EQ(uidOf(view->ExportText()), "42@other.example");
	});
}
