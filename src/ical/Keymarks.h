#ifndef KEYMARKS_H
#define KEYMARKS_H

// Keywords of the calendar search: every entry ends a value; the export writes some by
// number. A leading "\n" is part of the entry. An empty end marker follows.
inline constexpr const char* KEYMARKS[37] = {
	"\nACTION", "\nBEGIN:VTODO", "BEGIN:VCALENDAR", "\nBEGIN:VEVENT", "\nBEGIN:VALARM",
	"\nCATEGORIES", "\nCLASS", "\nDUE", "\nDESCRIPTION;", "\nDTEND", "\nDTSTART", "\nDTSTAMP",
	"\nEND:VTODO", "\nEND:VALARM", "\nEND:VCALENDAR", "END:VEVENT", "\nLAST-MODIFIED",
	"\nLOCATION", "\nMETHOD", "\nORGANIZER:", "\nPRODID:", "\nPRIORITY", "\nRECURRENCE-ID",
	"\nRRULE:", "\nSEQUENCE", "\nSTATUS", "\nSUMMARY", "\nTRANSP", "\nTRIGGER", "\nUID:",
	"\nVERSION:", "GROUP", "FREQ=", "INTERVAL=", "BYMONTH=", "YEARLY;", ""};

#endif
