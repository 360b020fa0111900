/*
 * Takes the attendee addresses out of an event's text and starts the preferred mail client with a
 * message prepared for them. The client's signature selects the way: the standard client gets a
 * draft file whose fields are attributes, Beam gets a "mailto:" argument, and another client gets
 * only a log line. Both ways treat the first address as the recipient and the rest as copies, so
 * the order of the list matters.
 */
#include "MailHandOff.h"

#include <cstring>

#include "Diagnostics.h"
#include "Directory.h"
#include "Errors.h"
#include "File.h"
#include "MimeType.h"
#include "NodeInfo.h"
#include "ReplacementFile.h"
#include "Roster.h"
#include "TypeConstants.h"

const char* const kStandardMailSignature = "application/x-vnd.Be-MAIL";
const char* const kBeamMailSignature = "application/x-vnd.Beam";
const char* const kMailDraftPath = "/boot/var/tmp/EventDraft";
const char* const kMailDraftType = "text/x-vnd.Be-MailDraft";

namespace {

// An array, so sizeof counts the closing null as well: 10 for the 9 visible characters.
// AttendeesOf uses that extra one for the line break.
const char kAttendeeMarker[] = "ATTENDEE;";

bool IsUnreserved(char c)
{
	return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
		|| c == '-' || c == '.' || c == '_' || c == '~';
}

// Works byte by byte, so a UTF-8 "ü" becomes "%C3%BC". With address set the "@" stays: "a b@c"
// gives "a%20b@c".
std::string PercentEncoded(const std::string& text, bool address)
{
	static const char kHex[] = "0123456789ABCDEF";
	std::string encoded;
	for (char c : text) {
		if (IsUnreserved(c) || (address && c == '@')) {
			encoded += c;
		} else {
			// Unsigned, because a negative char shifted right would index before the start of
			// kHex.
			unsigned char byte = static_cast<unsigned char>(c);
			encoded += '%';
			encoded += kHex[byte >> 4];
			encoded += kHex[byte & 0x0f];
		}
	}
	return encoded;
}

// Starts at index 1, since the first address is the recipient: a, b, c gives "b , c". One address
// or none gives an empty list.
std::string CopyList(const std::vector<std::string>& addresses)
{
	std::string copies;
	for (size_t i = 1; i < addresses.size(); i++) {
		if (i > 1)
			copies += " , ";
		copies += addresses[i];
	}
	return copies;
}

void WriteString(BNode& node, const char* name, const std::string& value)
{
	// The size includes the closing null, which string attributes carry by convention.
	ssize_t written = node.WriteAttr(name, B_STRING_TYPE, 0, value.c_str(), value.size() + 1);
	if (written < 0)
		diag_printf("err.writing: %s\n", strerror_b(status_t(written)));
}

// The body, attributes and type all go onto the temporary before Commit, so the draft's path does
// not show a half-filled draft.
void WriteDraft(const std::vector<std::string>& addresses, const char* subject)
{
	create_directory("/boot/var/tmp", 0700);
	// Written in full under a new name and renamed into place: a link planted at the draft's
	// path is replaced, never followed.
	ReplacementFile draft(kMailDraftPath);
	if (draft.InitCheck() != B_OK) {
		diag_printf("err.writing: %s\n", strerror_b(draft.InitCheck()));
		return;
	}
	static const char kBody[] = "\n ";
	// The result needs no check here: a failed write stays in the draft's status, and Commit
	// returns it.
	draft.Write(kBody, strlen(kBody));
	const std::string first = addresses.empty() ? std::string() : addresses[0];
	WriteString(draft.File(), "MAIL:to", first);
	WriteString(draft.File(), "MAIL:name", first);
	// Written even when empty, so a copy list of an earlier draft never lingers.
	WriteString(draft.File(), "MAIL:cc", CopyList(addresses));
	// A subject of one or two characters also gives way to "Event": "Hi" is replaced, "Tea" stays.
	WriteString(draft.File(), "MAIL:subject",
		subject != nullptr && strlen(subject) > 2 ? subject : "Event");
	const int32 isDraft = 1;
	ssize_t written = draft.File().WriteAttr("MAIL:draft", B_INT32_TYPE, 0, &isDraft,
		sizeof(isDraft));
	if (written < 0)
		diag_printf("err.writing: %s\n", strerror_b(status_t(written)));
	BNodeInfo info(&draft.File());
	status_t status = info.SetType(kMailDraftType);
	if (status != B_OK)
		diag_printf("err.writing: %s\n", strerror_b(status));
	status = draft.Commit();
	if (status != B_OK)
		diag_printf("err.writing: %s\n", strerror_b(status));
}

}  // namespace

// "ATTENDEE;\na@b\nc@d\n" gives "a@b" and "c@d". Without the last line break "c@d" is left out,
// and a blank line gives an empty entry.
std::vector<std::string> AttendeesOf(const char* text)
{
	std::vector<std::string> addresses;
	if (text == nullptr)
		return addresses;
	const char* marker = strstr(text, kAttendeeMarker);
	if (marker == nullptr)
		return addresses;
	// The marker and the line break after it; a text that ends earlier has no addresses.
	const size_t rest = strlen(marker);
	if (rest < sizeof(kAttendeeMarker))
		return addresses;
	const char* line = marker + sizeof(kAttendeeMarker);
	while (const char* end = strchr(line, '\n')) {
		addresses.emplace_back(line, size_t(end - line));
		line = end + 1;
	}
	return addresses;
}

// Recipient a@b, copies c@d and e@f and the subject "Tea" give
// "mailto:a@b?subject=Tea&cc=c@d%20,%20e@f". Without addresses the recipient is empty and there is
// no "&cc=".
std::string MailtoText(const std::vector<std::string>& addresses, const char* subject)
{
	std::string text = "mailto:";
	if (!addresses.empty())
		text += PercentEncoded(addresses[0], true);
	text += "?subject=";
	text += PercentEncoded(subject != nullptr && subject[0] != '\0' ? subject : "Event", false);
	if (addresses.size() > 1) {
		text += "&cc=";
		for (size_t i = 1; i < addresses.size(); i++) {
			if (i > 1)
				text += "%20,%20";
			text += PercentEncoded(addresses[i], true);
		}
	}
	return text;
}

void OpenMailing(const char* text, const char* subject, bool)
{
	std::vector<std::string> addresses = AttendeesOf(text);
	char preferred[B_MIME_TYPE_LENGTH] = "";
	if (BMimeType("text/x-email").GetPreferredApp(preferred) != B_OK) {
		diag_printf("no mail client for text/x-email\n");
		return;
	}
	BMimeType client(preferred);
	if (client == kStandardMailSignature) {
		WriteDraft(addresses, subject);
		const char* args[] = {kMailDraftPath};
		// Launched by the draft's type, so the application preferred for that type opens it; the
		// branch below starts the client by its signature.
		status_t status = be_roster->Launch(kMailDraftType, 1, args);
		diag_printf("mail draft handed over: %s\n", strerror_b(status));
	} else if (client == kBeamMailSignature) {
		std::string mailto = MailtoText(addresses, subject);
		const char* args[] = {mailto.c_str()};
		status_t status = be_roster->Launch(preferred, 1, args);
		diag_printf("%s handed over: %s\n", mailto.c_str(), strerror_b(status));
	} else {
		diag_printf("mail client %s not known\n", preferred);
	}
}
