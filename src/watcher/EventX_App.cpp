/*
 * Tries to place the watcher's view in the Deskbar while the application object is being built,
 * with a window of its own as the fallback. BuildDeskApp acts on the result of LoadToDeskbar: true
 * queues a quit, false opens an EventXWindow. The destructor makes a further attempt through
 * LoadInDeskbar. What arrives in MessageReceived is only logged.
 */
#include "EventX_App.h"

#include <cstdlib>

#include "Alert.h"
#include "Beep.h"
#include "Deskbar.h"
#include "DeskbarEventView.h"
#include "Diagnostics.h"
#include "Errors.h"
#include "EventXWindow.h"
#include "Message.h"

EventX_App::EventX_App()
	: BApplication(kWatcherSignature)
{
	add_system_beep_event(kAlarmBeepEvent, 0);
	BuildDeskApp();
}

EventX_App::~EventX_App()
{
	diag_printf("rf ~EVENT_App\n");
	LoadInDeskbar();
}

void EventX_App::BuildDeskApp()
{
	if (LoadToDeskbar()) {
		// The constructor gets here before main calls Run(), so the request waits in the queue
		// until the loop starts.
		PostMessage(B_QUIT_REQUESTED);
		return;
	}
	diag_printf(" -> into own Daemon-Window..\n");
	new EventXWindow(BRect(55, 50, 400, 130), new BMessenger(this), nullptr);
}

bool EventX_App::LoadToDeskbar()
{
	BDeskbar deskbar;
	diag_printf("LTOD add replicant  \n");
	if (deskbar.HasItem(kWatcherItemName)) {
		diag_printf("Oops: runnig in Deskbar..'%s'\n", kWatcherItemName);
		auto* alert = new BAlert("oops", "oops is running", "OK", nullptr, nullptr,
			B_WIDTH_AS_USUAL, B_WARNING_ALERT);
		// Without an invoker Go() blocks until the user answers; the Go(nullptr) calls return at
		// once.
		alert->Go();
		PostMessage(B_QUIT_REQUESTED);
		diag_printf("Oops: runnig in Deskbar.. return\n");
		return false;
	}
	diag_printf(" Deskbar is free.. \n");
	status_t status;
	{
		// AddItem archives the view for the Deskbar, so this local object may die at the end of
		// the block.
		DeskbarEventView view(BRect(0, 0, 15, 14));
		status = deskbar.AddItem(&view);
		diag_printf("LTOD add replicant (err:%ld) \n", long(status));
	}
	diag_printf("rf LoadToDeskbar return\n");
	if (status == B_OK)
		return true;
	(new BAlert("", strerror_b(status), "OK"))->Go(nullptr);
	return false;
}

bool EventX_App::LoadInDeskbar()
{
	BDeskbar deskbar;
	if (deskbar.HasItem(kWatcherItemName)) {
		diag_printf("ERR: hat schon ein '%s'\n", kWatcherItemName);
		(new BAlert("", " ERR: hat schon ein 'EventView", "OK"))->Go(nullptr);
		return false;
	}
	status_t status;
	{
		DeskbarEventView view(BRect(0, 0, 14, 14));
		status = deskbar.AddItem(&view);
	}
	diag_printf("LIND add replicant backvalue\n");
	if (status == B_OK)
		return true;
	(new BAlert("", strerror_b(status), "OK"))->Go(nullptr);
	return false;
}

void EventX_App::MessageReceived(BMessage* message)
{
	diag_printf("EventX_App MessageReceived\n");
	if (diag_enabled())
		message->PrintToStream();
}

void EventX_App::Usage()
{
	diag_printf("Usage: TesvarApp  :))))  \n");
	exit(0);
}
