#ifndef _NOTIFICATION_H
#define _NOTIFICATION_H

#include <memory>

#include "EntryRef.h"
#include "String.h"
#include "SupportDefs.h"

enum notification_type {
	B_INFORMATION_NOTIFICATION,
	B_IMPORTANT_NOTIFICATION,
	B_ERROR_NOTIFICATION,
	B_PROGRESS_NOTIFICATION
};

// A message shown by the desktop's notification service (the freedesktop one, over the
// session bus). The platform's notification bridge posts it and, when the user clicks it,
// opens the file given by SetOnClickFile through the file manager. Send() fails when the
// bridge is not installed; whether a notification service runs is the bridge's to find out
// (it says so in its diagnostics), so a notification sent may still go unseen.
class BNotification {
public:
	explicit BNotification(notification_type type);
	~BNotification();

	BNotification(const BNotification&) = delete;
	BNotification& operator=(const BNotification&) = delete;

	status_t InitCheck() const { return B_OK; }
	notification_type Type() const { return fType; }

	// Who sends it: the application's name the desktop shows.
	const char* Group() const { return fGroup.String(); }
	void SetGroup(const BString& group) { fGroup = group; }
	const char* Title() const { return fTitle.String(); }
	void SetTitle(const BString& title) { fTitle = title; }
	// Plain text; line breaks separate lines.
	const char* Content() const { return fContent.String(); }
	void SetContent(const BString& content) { fContent = content; }

	const entry_ref* OnClickFile() const { return fOnClickFile.get(); }
	status_t SetOnClickFile(const entry_ref* file);

	// Hands the notification to the bridge and returns; `timeout` is ignored.
	status_t Send(bigtime_t timeout = -1);

private:
	notification_type fType;
	BString fGroup;
	BString fTitle;
	BString fContent;
	std::unique_ptr<entry_ref> fOnClickFile;
};

namespace layer {

// The bridge's signature; the install step registers it.
extern const char* const kNotificationBridgeSignature;  // "application/x-vnd.Layer-NotifyBridge"

}  // namespace layer

#endif
