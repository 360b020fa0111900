#include "DeskbarCheck.h"

#include "AlarmScans.h"
#include "Deskbar.h"
#include "Diagnostics.h"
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
	AlarmEvents(&list);
	int32 count = list.CountItems();
	EmptyEventList(&list);
	diag_printf("CheckWatcherShutDown: %ld come or missed\n", long(count));
	if (warn && count > 0)
		OpenQuery(kQueryWarn, nullptr);
	if (!warn)
		diag_printf("\nDONT WARN AGAIN..\n");
}
