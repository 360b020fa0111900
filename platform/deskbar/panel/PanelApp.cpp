/*
 * The panel's application object: it turns Deskbar requests into calls on the panel window and
 * answers with a kDeskbarReply. MessageReceived passes most requests to _Answer, which runs on the
 * application's own thread, while clock requests get a thread of their own and are answered from
 * there. The requests that move the clock, post to a replicant or press a button on one are
 * refused unless the clock is fixed.
 */
#include "PanelApp.h"

#include <thread>

#include "DeskbarProtocol.h"
#include "InterfaceTesting.h"
#include "LayerTesting.h"
#include "Message.h"
#include "PanelWindow.h"
#include "Roster.h"

const uint32 layer::kApplicationFlags = B_SINGLE_LAUNCH;

namespace {

// How long one second's pulse may take to be handled before a clock request gives up.
constexpr bigtime_t kPulsePatience = 20000000;

}  // namespace

PanelApp::PanelApp()
	: BApplication(deskbar::kPanelSignature),
	fWindow(new PanelWindow)
{
	fWindow->Show();
}

void PanelApp::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case deskbar::kHasItem:
		case deskbar::kCountItems:
		case deskbar::kItemInfo:
		case deskbar::kAddItem:
		case deskbar::kRemoveItem:
		case deskbar::kFrame:
		case deskbar::kWriteImage:
		case deskbar::kItemPixel:
		case deskbar::kItemMessage:
		case deskbar::kItemPress:
			_Answer(message);
			break;
		// The message is detached because the looper would delete it once this method returns; the
		// new thread owns it and replies through it.
		case deskbar::kAdvanceClock:
			// On a thread of its own: the pulses it waits for may need this thread (a
			// replicant that removes itself asks the application).
			std::thread(&PanelApp::_AdvanceClock, fWindow,
				std::unique_ptr<BMessage>(DetachCurrentMessage())).detach();
			break;
		default:
			BApplication::MessageReceived(message);
	}
}

void PanelApp::_AdvanceClock(PanelWindow* window, std::unique_ptr<BMessage> request)
{
	status_t status = B_OK;
	if (!layer::ClockIsFixed())
		status = B_NOT_ALLOWED;
	bigtime_t left = request->GetInt64("usecs", 0);
	while (status == B_OK && left > 0) {
		// 2500000 microseconds become two steps of 1000000 and one of 500000. Only whole seconds
		// wait for a pulse, since a shorter step need not bring one.
		bigtime_t step = left < 1000000 ? left : 1000000;
		// Read before the clock moves: a pulse handled quickly would otherwise already be in the
		// count, and the wait would be for one too many.
		int64 before = window->Pulses();
		layer::AdvanceClock(step);
		left -= step;
		if (step == 1000000 && !window->WaitForPulses(before + 1, kPulsePatience))
			status = B_TIMED_OUT;
	}
	if (status == B_OK && !layer::SyncWindow(window))
		status = B_TIMED_OUT;
	BMessage reply(deskbar::kDeskbarReply);
	reply.AddInt32("error", status);
	request->SendReply(&reply);
}

void PanelApp::_Answer(BMessage* request)
{
	BMessage reply(deskbar::kDeskbarReply);
	status_t status = B_OK;
	// A request may name its item or give its id. Missing values stay null and -1, and -1 matches
	// no item, as ids start at 1.
	const char* name = nullptr;
	request->FindString("name", &name);
	int32 id = request->GetInt32("id", -1);
	switch (request->what) {
		case deskbar::kHasItem:
			reply.AddBool("found", fWindow->HasReplicant(name, id));
			break;
		case deskbar::kCountItems:
			reply.AddInt32("count", fWindow->CountReplicants());
			break;
		case deskbar::kItemInfo:
			status = name != nullptr ? fWindow->ReplicantID(name, &id) : B_BAD_VALUE;
			if (status == B_OK)
				reply.AddInt32("id", id);
			break;
		case deskbar::kAddItem:
		{
			// The archive is a separate message inside the request. The id goes into the reply
			// only if the replicant was really added.
			BMessage archive;
			status = request->FindMessage("view", &archive);
			if (status == B_OK)
				status = fWindow->AddReplicant(&archive, &id);
			if (status == B_OK)
				reply.AddInt32("id", id);
			break;
		}
		case deskbar::kRemoveItem:
			status = fWindow->RemoveReplicant(name, id);
			break;
		case deskbar::kFrame:
			// The window's thread may be moving or resizing the bar, so its frame is read under
			// the lock. If locking fails, the reply carries no "frame".
			if (fWindow->Lock()) {
				reply.AddRect("frame", fWindow->Frame());
				fWindow->Unlock();
			}
			reply.AddInt32("location", 3);
			reply.AddBool("expanded", false);
			break;
		case deskbar::kWriteImage:
		{
			const char* path = nullptr;
			status = request->FindString("path", &path);
			BWindow* window = fWindow;
			// The open menu is taken to be a visible window other than the bar. With several, the
			// last in the list wins; with none, the answer is B_NAME_NOT_FOUND.
			if (status == B_OK && request->GetBool("menu", false)) {
				window = nullptr;
				for (int32 i = 0; i < CountWindows(); i++) {
					if (WindowAt(i) != fWindow && !WindowAt(i)->IsHidden())
						window = WindowAt(i);
				}
			}
			if (status == B_OK)
				status = window != nullptr ? layer::WriteWindowPNG(window, path)
					: B_NAME_NOT_FOUND;
			break;
		}
		case deskbar::kItemMessage:
		{
			BMessage message;
			if (!layer::ClockIsFixed())
				status = B_NOT_ALLOWED;
			else if (name == nullptr || request->FindMessage("message", &message) != B_OK)
				status = B_BAD_VALUE;
			else
				status = fWindow->PostToReplicant(name, &message);
			break;
		}
		case deskbar::kItemPress:
		{
			BRect frame;
			if (!layer::ClockIsFixed())
				status = B_NOT_ALLOWED;
			else if (name == nullptr)
				status = B_BAD_VALUE;
			else if ((status = fWindow->ReplicantFrame(name, &frame)) == B_OK) {
				// Presses the middle of the replicant in window coordinates: a frame from 4 to 20
				// gives x = 12.
				layer::SendMouseDown(fWindow, BPoint((frame.left + frame.right) / 2,
					(frame.top + frame.bottom) / 2), uint32(request->GetInt32("buttons", 1)));
				layer::SyncWindow(fWindow);
			}
			break;
		}
		case deskbar::kItemPixel:
		{
			rgb_color color = layer::WindowPixel(fWindow, request->GetInt32("x", 0),
				request->GetInt32("y", 0));
			// Packs the colour as 0xRRGGBB, without alpha: red 0x12, green 0x34 and blue 0x56 give
			// 0x123456.
			reply.AddInt32("color", int32(color.red) << 16 | int32(color.green) << 8
				| color.blue);
			break;
		}
	}
	// Reached on failure as well, because the client blocks until it gets a reply or its time-out
	// passes.
	reply.AddInt32("error", status);
	request->SendReply(&reply);
}
