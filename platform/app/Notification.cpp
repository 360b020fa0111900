/*
 * Shows a notification by launching a separate bridge application with the texts as command-line
 * arguments. The object only stores the fields until Send builds the argument list.
 */
#include "Notification.h"

#include <string>
#include <vector>

#include "Diagnostics.h"
#include "Roster.h"

namespace layer {

const char* const kNotificationBridgeSignature = "application/x-vnd.Layer-NotifyBridge";

}  // namespace layer

BNotification::BNotification(notification_type type)
	: fType(type)
{
}

BNotification::~BNotification() = default;

status_t BNotification::SetOnClickFile(const entry_ref* file)
{
	if (file == nullptr) {
		fOnClickFile.reset();
		return B_OK;
	}
	// A reference with an empty path is refused, and a file set earlier stays in place.
	if (file->Path()[0] == '\0')
		return B_BAD_VALUE;
	fOnClickFile = std::make_unique<entry_ref>(*file);
	return B_OK;
}

status_t BNotification::Send(bigtime_t)
{
	const char* urgency = "normal";
	if (fType == B_IMPORTANT_NOTIFICATION || fType == B_ERROR_NOTIFICATION)
		urgency = "critical";
	// These are borrowed pointers into the members, so the strings must stay unchanged until
	// Launch returns.
	std::vector<const char*> args = {"--urgency", urgency, "--group", fGroup.String(),
		"--title", fTitle.String(), "--content", fContent.String()};
	// The option and its path are added as a pair, or not at all when no file is set.
	if (fOnClickFile != nullptr) {
		args.push_back("--open");
		args.push_back(fOnClickFile->Path());
	}
	status_t status = be_roster->Launch(layer::kNotificationBridgeSignature, int(args.size()),
		args.data());
	diag_printf("notification '%s': %s\n", fTitle.String(), strerror_b(status));
	return status;
}
