#ifndef ICAL_TEXT_H
#define ICAL_TEXT_H

#include <string>
#include <string_view>

// Text handling of calendar files: byte decoding, line folding and value escaping.

// A calendar file's bytes as UTF-8: a UTF-16 file (by its byte order mark) is converted, a
// UTF-8 byte order mark skipped, every line that is not valid UTF-8 read as Latin-1, and NUL
// bytes dropped, so that every text cut from the result is valid UTF-8.
std::string DecodeCalendarBytes(std::string_view raw);

bool IsValidUtf8(std::string_view text);
std::string Latin1ToUtf8(std::string_view text);

// Joins folded lines: a line end ("\r\n" or "\n") followed by a blank or a tab goes away
// together with that one blank or tab.
std::string UnfoldLines(std::string_view text);

// Decodes a text value: "\n" and "\N" to a line end, "\,", "\;" and "\\" to the character.
// A backslash before anything else stays.
std::string UnescapeText(std::string_view text);
// Escapes a text value: backslash, semicolon, comma (unless keepCommas, for lists) and line
// end; carriage returns are dropped.
std::string EscapeText(std::string_view text, bool keepCommas = false);

// One content line, folded at 75 octets (never inside a character); each continuation line
// starts with a blank. Lines end with "\n".
std::string FoldLine(std::string_view line);

// At most maxBytes bytes of a UTF-8 text, cut at a character boundary.
std::string CutAtCharBoundary(std::string_view text, size_t maxBytes);

// A file name for an event in the events folder, as Save As builds it: every "/" becomes
// "-", control characters become "_", never empty, "." or ".." (those give "Event"), at most
// 255 bytes cut at a character boundary.
std::string EventFileName(std::string_view text);

#endif
