/*
 * Looks for the watcher in the Deskbar and, when it is not there, scans the events itself so that
 * alarms missed meanwhile can be shown.
 */
#include "DeskbarCheck.h"

#include "AlarmScans.h"
#include "Deskbar.h"
#include "Diagnostics.h"
#include "Errors.h"
#include "HandOffs.h"
#include "List.h"
#include "WatcherState.h"

bool CheckDeskbar(long)
{
	BDeskbar deskbar;
	return deskbar.HasItem("Tesvar");
}

void CheckWatcherShutDown()
{
	bool warn = GetWarningState();
	if (CheckDeskbar(0)) {
		if (warn)
			OpenQuery(kQueryWarn, nullptr);
		return;
	}
	BList list;
	status_t status = AlarmEvents(&list);
	// Taken before the list is emptied, because the decision to open the query still needs the
	// number.
	int32 count = list.CountItems();
	EmptyEventList(&list);
	diag_printf("CheckWatcherShutDown: %ld come or missed\n", long(count));
	// Events that cannot be searched may hold missed alarms: warned about as if they did.
	if (status != B_OK)
		diag_printf("CheckWatcherShutDown: no scan: %s\n", strerror_b(status));
	if (warn && (count > 0 || status != B_OK))
		OpenQuery(kQueryWarn, nullptr);
	if (!warn)
		diag_printf("\nDONT WARN AGAIN..\n");
}
