#ifndef MAIL_HAND_OFF_H
#define MAIL_HAND_OFF_H

#include <string>
#include <vector>

// The attendee addresses of an event description: the lines after "ATTENDEE;" and its
// line break, each ended by a line break.
std::vector<std::string> AttendeesOf(const char* text);

// The argument for the second mail client: "mailto:" + recipient + "?subject=" + subject
// (or "Event") + "&cc=" + the copy list when there is one. Addresses and subject are
// percent-encoded, so no event text can add fields of its own to the mail.
std::string MailtoText(const std::vector<std::string>& addresses, const char* subject);

// Hands the attendees of `text` to the preferred mail client of "text/x-email": a draft
// file for the standard client, a "mailto:" argument for the other one it knows. The
// alert flag has no visible effect.
void OpenMailing(const char* text, const char* subject, bool alert);

extern const char* const kStandardMailSignature;  // "application/x-vnd.Be-MAIL"
extern const char* const kBeamMailSignature;      // "application/x-vnd.Beam"
extern const char* const kMailDraftPath;          // "/boot/var/tmp/EventDraft"
extern const char* const kMailDraftType;          // "text/x-vnd.Be-MailDraft"

#endif
