/*
 * Holds the English label texts and two lookups that go through the process-wide catalogue. Either
 * lookup makes the catalogue if it does not exist yet, and a new one starts with empty lists.
 * Nothing here copies eLabel into it: FillMirrorList must be given a table before numbered lookups
 * find a text. Lookups by wording need no such step, since an unknown text comes back as it was
 * passed.
 */
#include "LabelTable.h"

#include "ZTLabel.h"

// A text's position is its number, so inserting or removing a row shifts every label behind it;
// fillers such as "e17" hold their positions. The closing null stops the loop of FillMirrorList.
// Equal texts, such as "Cancel" at 54 and 101, are separate entries there.
const char* const eLabel[kLabelCount + 1] = {
    // 0
    "File", "New Event", "Save", "Save As", "Revert", "Quit", "Edit", "Undo", "Cut", "Copy",
    // 10
    "Paste", "Import", "Export", "About", "Attributes", "Open Query", "List exceeded Events",
    "e17", "Open", "thank you",
    // 20
    "Start", "End", "Summary", "Description", "Location", "Categorie", "Group", "Alarm", "Done",
    "Change",
    // 30
    "Import Calendar", "Start via UserBootscript", "Launch Watcher", "Remove from deskbar", "Rule",
    "open Url", "Mailing", "open on Workspace", "ReScan Events", "Countdown",
    // 40
    "Idle", " 5 ", "10 ", "15 ", "30 ", " 1 ", " 2 ", " 3 ", " 6 ", " 1 ",
    // 50
    " 2 ", "look Rules", "e52", "Skip", "Cancel", "Yearly", "Monthly", "Weekly", "Daily", "e59",
    // 60
    "1st ", "2nd ", "3rd ", "4th ", "5th ", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday",
    // 70
    "Friday", "Saturday", "Ever", "Week", "Duration", "Jan.", "Feb.", "Mar.", "Apr.", "May.",
    // 80
    "Jun.", "Jul.", "Aug.", "Sep.", "Oct.", "Nov.", "Dec.", "e87", "e88", "e89",
    // 90
    "Minutes", "Hour", "Hours", "Day", "Days", "Month", "Time", "Date", "Today", "e99",
    // 100
    " Save before quitting?", "Cancel", "Quit", "Save", "Running", "Version", "Time", "Thanks to",
    "e108", " Items today",
    // 110
    "r-stats", "nothing to do..", "Event standby..", "..Event is gone", "e114",
    "Not need to save this one!", "e116", "e117", "Date Format", "Go To",
    // 120
    "Active", "Idle", "Url", "Mail", "Rule", "Warn", "e126", "e127", "e128", "e129",
    // 130
    "Sun.", "Mon.", "Tue.", "Wed.", "Thu.", "Fri.", "Sat.", "e137", "Last", "Next",
    // 140
    "January", "February", "March", "April", "May", "June", "July", "August", "September",
    "October",
    // 150; 155 is an unused placeholder like its neighbours
    "November", "December", "e152", "e153", "current", "e155", "e156", "e157", "e158", "e159",
    // 160
    "e160", "Open People", "Open Editor", "Open Time", "Next Page", "Use Noise", "e166", "e167",
    "on: ", "DTEND 2 DTSTART",
    // 170
    "this item..", "click to open..", "for daily reminder set the Exec time here .. ",
    "aply the lead..",
    "Drag people-file(s) to include a Attendee * One Bookmark or Url supported too..",
    "Location-Info has no Function.. ", "(select/add) your own Group.. ",
    "(select/add) your own Categorie.. ", "e178", "e179",
    nullptr,
};

const char*
getLabel(int nr)
{
	if (ZTLabel* catalogue = ZTLabel::getZTLabel("Orvane"))
		return catalogue->getLabel(nr);
	if (nr < 0 || nr >= kLabelCount)
		return "-nf-";
	return eLabel[nr];
}

const char*
getLabel(const char* text)
{
	// Without a translation the catalogue returns the pointer `text` itself, so the result then
	// lives only as long as the argument.
	if (ZTLabel* catalogue = ZTLabel::getZTLabel("Orvane"))
		return catalogue->getLabel(text);
	return text;
}
