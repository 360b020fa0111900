// The calendar import of a generated calendar (default 10,000 events, every event written
// with all its attributes) against python3-icalendar parsing the same file, in one run:
// the import's whole time, the reference reader's parse alone and its whole process.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "Datum.h"
#include "Entry.h"
#include "ICalImport.h"
#include "LayerTesting.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using bench::Millis;
using bench::Median;

namespace {

// Events as other programs write them: zones, UTC, dates, folded lines, escapes, alarms,
// rules and attendees.
std::string Calendar(int events)
{
	// The zone block stands ahead of the events because every third event names Europe/Berlin in
	// its TZID parameters. Its two rules put the changes on the last Sundays of October and March.
	std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//EN\r\n"
		"BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:STANDARD\r\nDTSTART:19701025T030000\r\n"
		"TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\n"
		"END:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:19700329T020000\r\nTZOFFSETFROM:+0100\r\n"
		"TZOFFSETTO:+0200\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
		"END:VTIMEZONE\r\n";
	static const char* const kRules[] = {"RRULE:FREQ=WEEKLY;BYDAY=MO,WE\r\n",
		"RRULE:FREQ=MONTHLY;BYDAY=2TU\r\n", "RRULE:FREQ=YEARLY\r\n", "RRULE:FREQ=DAILY;INTERVAL=2\r\n"};
	// Each formatted line is built here and then appended. The longest one, the folded summary,
	// stays well below 256 bytes even with a ten-digit number, so snprintf cuts nothing off.
	char line[256];
	for (int i = 0; i < events; i++) {
		// The remainders keep every date valid without calendar arithmetic: days stop at 28, and
		// hours run from 8 to 17. Event 13, for example, falls on 14 February at 11 o'clock.
		const int month = 1 + i % 12;
		const int day = 1 + i % 28;
		const int hour = 8 + i % 10;
		text += "BEGIN:VEVENT\r\n";
		// The UID carries the event's number, so no two events in the file share one.
		snprintf(line, sizeof(line), "UID:%08d-bench@example.com\r\nDTSTAMP:20090301T120000Z\r\n", i);
		text += line;
		switch (i % 3) {
			case 0:
				snprintf(line, sizeof(line), "DTSTART;TZID=Europe/Berlin:2010%02d%02dT%02d0000\r\n"
					"DTEND;TZID=Europe/Berlin:2010%02d%02dT%02d3000\r\n", month, day, hour, month,
					day, hour);
				break;
			case 1:
				snprintf(line, sizeof(line), "DTSTART:2010%02d%02dT%02d1500Z\r\n"
					"DTEND:2010%02d%02dT%02d4500Z\r\n", month, day, hour, month, day, hour);
				break;
			default:
				// DTEND is exclusive for all-day events, so a one-day event ends on day + 1. This
				// branch needs i % 3 == 2, which leaves only months 3, 6, 9 and 12; the highest
				// end day, 29, exists in all of them.
				snprintf(line, sizeof(line), "DTSTART;VALUE=DATE:2010%02d%02d\r\n"
					"DTEND;VALUE=DATE:2010%02d%02d\r\n", month, day, month, day + 1);
		}
		text += line;
		// The CRLF followed by one space is a fold: a reader drops all three characters and joins
		// "th" and "e rest" to "the rest". The doubled backslash puts a single one into the file,
		// which escapes the comma.
		snprintf(line, sizeof(line), "SUMMARY:Meeting number %d about the quarterly plan\\, the "
			"budget and th\r\n e rest of it\r\n", i);
		text += line;
		text += "DESCRIPTION:First line\\nSecond line with a comma\\, a semicolon\\; and more "
			"text th\r\n at another program folded at seventy-five octets\\nhttp://example.com/\r\n";
		text += "LOCATION:Room 4\\, Main Street\r\nCATEGORIES:Work,Planning\r\n";
		text += "ATTENDEE;CN=Ann;ROLE=REQ-PARTICIPANT:mailto:ann@example.com\r\n";
		text += "ATTENDEE;CN=Bob:mailto:bob@example.com\r\n";
		// Every fourth event repeats, and dividing by 4 first makes those events take the rules in
		// turn: event 0 is weekly, 4 monthly, 8 yearly, 12 daily, and 16 weekly again.
		if (i % 4 == 0)
			text += kRules[(i / 4) % 4];
		// The alarm brings a DESCRIPTION of its own, so a reader has to keep the nested block
		// apart from the event around it.
		text += "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:Reminder\r\nTRIGGER:-PT15M\r\n"
			"END:VALARM\r\nEND:VEVENT\r\n";
	}
	return text + "END:VCALENDAR\r\n";
}

// The -1 values mark a result that was not obtained. The caller accepts a run only when the event
// count equals the number it generated.
struct Reference {
	double parseMillis = -1;
	double processMillis = -1;
	int events = -1;
};

Reference RunReference(const std::string& file)
{
	const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
	// The shell gets the Python program and the path in single quotes, so the program itself uses
	// double quotes only. Its clock starts before icalendar is imported, so the printed time
	// covers that import, reading the file, parsing and counting, but not the interpreter's start.
	const std::string command = std::string(python)
		+ " -c 'import sys, time; t = time.perf_counter(); import icalendar; "
		  "c = icalendar.Calendar.from_ical(open(sys.argv[1], \"rb\").read()); "
		  "n = len(c.walk(\"VEVENT\")); print(n, (time.perf_counter() - t) * 1000)' '"
		+ file + "'";
	Reference result;
	const auto start = Clock::now();
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr)
		return result;
	if (fscanf(pipe, "%d %lf", &result.events, &result.parseMillis) != 2)
		result.events = -1;
	// Closing the pipe waits for the child to end, so the clock is read only afterwards. The
	// process time therefore includes the shell, the interpreter's start and its exit.
	const int status = pclose(pipe);
	result.processMillis = Millis(Clock::now() - start);
	// A count that was printed before the process failed is rejected as well.
	if (status != 0)
		result.events = -1;
	return result;
}

// The import's reading alone: every event filled into a form, nothing written.
double ReadOnlyMillis(const std::string& text)
{
	// As the split does, one live date value keeps the date order from being read again.
	const time_t now = time(nullptr);
	const Datum keepOrder(now);
	const auto start = Clock::now();
	size_t at = 0;
	int events = 0;
	// The leading newline ties the match to the start of a line. The search resumes at the last
	// END:VEVENT, so each event is visited once.
	while ((at = text.find("\nBEGIN:VEVENT", at)) != std::string::npos) {
		const size_t end = text.find("END:VEVENT", at);
		if (end == std::string::npos)
			break;
		// A fresh form and importer for each event keep values of one event from showing up in the
		// next; building them is part of the measured time.
		EventForm form;
		ICalImport import(&form);
		import.ImportFromText(std::string_view(text).substr(at, end + 10 - at));
		events++;
		at = end;
	}
	return events > 0 ? Millis(Clock::now() - start) : -1;
}

}  // namespace

int main(int argc, char** argv)
{
	const int events = argc > 1 ? atoi(argv[1]) : 10000;
	// At least one run is forced, so the medians have a value to work on.
	const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
	std::string root = (fs::temp_directory_path() / "orvane-ical-bench-XXXXXX").string();
	if (mkdtemp(root.data()) == nullptr) {
		perror("mkdtemp");
		return 1;
	}
	// Paths under /boot resolve below the temporary root from here on, which is why the file
	// written as hostFile is later opened as /boot/bench.ics.
	layer::SetBootRoot(root.c_str());
	const std::string hostFile = root + "/bench.ics";
	const std::string text = Calendar(events);
	{
		// The inner scope closes the stream, so the whole text is on disk before its size is
		// taken. Binary mode leaves the CRLF line ends as they are.
		std::ofstream out(hostFile, std::ios::binary);
		out << text;
	}
	std::printf("calendar: %d events, %.1f MB\n", events, fs::file_size(hostFile) / 1e6);

	std::vector<double> imports;
	std::vector<double> reads;
	std::vector<double> parses;
	std::vector<double> processes;
	double changes = 0;
	uint64 commits = 0;
	for (int run = 0; run < runs; run++) {
		std::error_code error;
		// Each run starts without the events of the one before, so every import creates its files
		// anew. The error code keeps a folder that does not exist yet from being a failure.
		fs::remove_all(root + "/home/events", error);
		entry_ref ref;
		get_ref_for_path("/boot/bench.ics", &ref);
		EventForm form;
		ICalImport import(&form);
		import.fInfo = [](const char*, const char*) {};
		// The layer's counters keep running, so one import's share is the difference between two
		// readings. The figures printed at the end are those of the last run.
		const uint64 changesBefore = layer::AttributeChangeCount();
		const uint64 commitsBefore = layer::IndexCommitCount();
		const auto start = Clock::now();
		import.SeparatFromCalendar(&ref);
		imports.push_back(Millis(Clock::now() - start));
		commits = layer::IndexCommitCount() - commitsBefore;
		changes = double(layer::AttributeChangeCount() - changesBefore) / events;
		// A time counts only if the import wrote every event; a partial import would look faster
		// than it is.
		if (int(import.fWritten.size()) != events) {
			std::fprintf(stderr, "the import wrote %zu of %d events\n", import.fWritten.size(),
				events);
			return 1;
		}
		const Reference reference = RunReference(hostFile);
		if (reference.events != events) {
			std::fprintf(stderr, "python3-icalendar did not read the calendar (%d events)\n",
				reference.events);
			return 1;
		}
		parses.push_back(reference.parseMillis);
		reads.push_back(ReadOnlyMillis(text));
		processes.push_back(reference.processMillis);
		std::printf("run %d: import %.0f ms (reading alone %.0f ms), python3-icalendar parse %.0f "
					"ms (process %.0f ms)\n",
			run + 1, imports.back(), reads.back(), parses.back(), processes.back());
	}
	const double import = Median(imports);
	const double parse = Median(parses);
	// Milliseconds times 1000 over the event count gives microseconds per event: 2000 ms for
	// 10,000 events is 200 us.
	std::printf("median: import %.0f ms (%.1f us per event, all attributes written), "
				"python3-icalendar parse alone %.0f ms, whole process %.0f ms\n",
		import, import * 1000 / events, parse, Median(processes));
	std::printf("attribute writes per event through the layer: %.1f; index commits per "
				"import: %llu\n", changes, (unsigned long long)commits);
	std::printf("ratio import / reference parse: %.2f (goal < 1)\n", import / parse);
	std::printf("ratio reading alone / reference parse: %.3f\n", Median(reads) / parse);
	std::error_code error;
	fs::remove_all(root, error);
	return 0;
}
