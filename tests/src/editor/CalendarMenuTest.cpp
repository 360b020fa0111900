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
	static std::string WriteFile(const char* path, const std::string& text)
	{
		create_directory("/boot/home/Desktop", 0755);
		BFile file(path, B_READ_WRITE | B_CREATE_FILE | B_ERASE_FILE);
		file.Write(text.data(), text.size());
		return path;
	}

	// Answers the question about the end with "No".
	static void AnswerNo()
	{
		BAlert* alert = dynamic_cast<BAlert*>(layer::WaitForWindow("OrvaneAsk"));
		ASSERT_NE(alert, nullptr);
		EXPECT_EQ(AlertText(alert), "move DTEND into DTSTART ?");
		Press(alert, 1);
	}
};

}  // namespace

TEST_F(CalendarMenuTest, ImportFillsTheFormFromTheFile)
{
	const std::string path = WriteFile("/boot/home/Desktop/one.txt",
		"BEGIN:VEVENT\r\nSUMMARY:Dentist\r\nLOCATION:Main St\r\nDTSTART:20100320T100000Z\r\n"
		"BEGIN:VALARM\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\nEND:VEVENT\r\n");
	TEventWindow* window = Open(path);
	window->PostMessage(kMsgImport);
	AnswerNo();
	OnWindow(window, [](TEventView* view) {
		EXPECT_STREQ(view->FieldControl(FIELD_SUMMARY)->Text(), "Dentist");
		EXPECT_STREQ(view->FieldControl(FIELD_LOCATION)->Text(), "Main St");
		EXPECT_STREQ(view->AlarmText(), "PT15M");
		EXPECT_EQ(view->StartMoment(), LocalTime(2010, 3, 20, 11));
		EXPECT_TRUE(view->CheckSave());
	});
}

// One event: the splitting of many is the calendar library's own test.
TEST_F(CalendarMenuTest, ImportCalendarWritesTheEvents)
{
	const std::string path = WriteFile("/boot/home/Desktop/Work.ics",
		"BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:Review\r\nDTSTART:20100321T100000\r\n"
		"RRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
	TEventWindow* window = Open(path);
	window->PostMessage(kMsgImportCalendar);
	AnswerNo();
	ASSERT_TRUE(layer::SyncWindow(window));
	EXPECT_EQ(TextAttr("/boot/home/events/Work.Review", E_SUMMARY), "Review");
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
	const std::string uid = TextAttr(path.c_str(), E_UID);
	EXPECT_NE(uid.find("@orvane"), std::string::npos);
	window->PostMessage(kMsgExport);
	ASSERT_TRUE(layer::SyncWindow(window));
	EXPECT_EQ(TextAttr(path.c_str(), E_UID), uid);
}
