/*
 * Runs the picker window from its starting text to the delivery of the result. The constructor
 * takes the text from the field, the clock or the caller and hands it to a TDView, whose cells
 * then hold the choice. A 'Qmod' message stores the answer in qmod and queues the quit; the
 * destructor delivers, so the cells must live until then. A field is reached only through its link
 * and with its window locked, since both belong to another thread.
 */
#include "TDWindow.h"

#include <cstdio>
#include <ctime>

#include "Autolock.h"
#include "Message.h"
#include "Datum.h"
#include "GlobalDateFormat.h"
#include "OS.h"
#include "TDStringView.h"
#include "TDView.h"
#include "TFieldLink.h"
#include "TTextControl.h"

namespace {

constexpr uint32 kTick = 'TICK';

int32 ClampedOrder(long order)
{
	return order >= 0 && order <= 2 ? int32(order) : 0;
}

}  // namespace

TDWindow::TDWindow(BPoint where, const char* title, TTextControl* field, bool withTime,
	bool onlyTime, const char* initial)
	:
	BWindow(BRect(where.x, where.y, where.x + 270, where.y + 70), "TD_DATUM",
		B_FLOATING_WINDOW_LOOK, B_FLOATING_APP_WINDOW_FEEL,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_AVOID_FRONT),
	DateF(ClampedOrder(GetGlobalDateFormat())),
	dad(field),
	fWithMinSec(withTime),
	fOnlyTime(onlyTime)
{
	// Modal to the window of its field, which the window manager keeps below it.
	if (field != nullptr && field->Window() != nullptr) {
		SetFeel(B_MODAL_SUBSET_WINDOW_FEEL);
		AddToSubset(field->Window());
	} else {
		SetFeel(B_MODAL_APP_WINDOW_FEEL);
	}
	SetTitle(title != nullptr ? title : "");
	if (!fWithMinSec)
		ResizeTo(230, 70);
	// Comes second so that the time-only width wins when both conditions hold.
	if (fOnlyTime)
		ResizeTo(210, 70);

	if (field != nullptr) {
		// Built on the field's window thread, under its lock.
		exb = field->Text();
		// The prefix is 11 characters long and puts the hour of a plain "14:30" at position 11,
		// where TDView looks for it.
		if (fOnlyTime)
			exb = "99/99/9999 " + exb;
		fLink = field->_Link();
		if (field->Window() != nullptr)
			fFieldWindow = BMessenger(field->Window());
	} else {
		exb = Datum(time_t(real_time_clock())).Styled(1, DateF);
	}
	// Replaces the whole text, prefix included, so it must itself follow the layout of the date
	// order.
	if (initial != nullptr)
		exb = initial;

	// Bounds() must be read after the resizing above, as the view places its buttons from its
	// right edge.
	vi = new TDView(Bounds(), exb.c_str(), title, DateF, fWithMinSec, fOnlyTime);
	AddChild(vi);
}

TDWindow::~TDWindow()
{
	// Must come before the view is deleted, because the result is read from its cells.
	_Deliver();
	if (vi != nullptr) {
		RemoveChild(vi);
		delete vi;
		vi = nullptr;
	}
}

void TDWindow::SetAlternateTarget(BHandler* target)
{
	alternatTarget = target != nullptr ? BMessenger(target) : BMessenger();
}

void TDWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case TD_QUIT_MOD:
		{
			int32 value = 0;
			if (message->FindInt32("_QuitMod", &value) == B_OK)
				qmod = value;
			// Queued instead of quitting at once: 'Qmod' can arrive by direct calls from a cell's
			// KeyUp, and that cell must outlive the call.
			PostMessage(B_QUIT_REQUESTED);
			break;
		}
		case kTick:
		case B_MOUSE_MOVED:
			break;
		default:
			BWindow::MessageReceived(message);
			break;
	}
}

std::string TDWindow::ResultText(bool onlyTime) const
{
	const long y = vi->year->value;
	const long m = vi->mon->value;
	// The day may be left over from a longer month: 31 with February 2023 becomes 28.
	const long d = std::min<long>(vi->day->value, TagePerMonat(int(m) - 1, int(y)));
	const long h = vi->hour->value;
	const long n = vi->min->value;
	char text[64];
	if (onlyTime)
		snprintf(text, sizeof(text), "%02ld:%02ld", h, n);
	else if (DateF == 1)
		snprintf(text, sizeof(text), "%02ld/%02ld/%04ld %02ld:%02ld", m, d, y, h, n);
	else if (DateF == 2)
		snprintf(text, sizeof(text), "%02ld/%02ld/%04ld %02ld:%02ld", d, m, y, h, n);
	else
		snprintf(text, sizeof(text), "%04ld/%02ld/%02ld %02ld:%02ld", y, m, d, h, n);
	return text;
}

time_t TDWindow::ResultMoment() const
{
	struct tm fields = {};
	fields.tm_year = int(vi->year->value) - 1900;
	fields.tm_mon = int(vi->mon->value) - 1;
	fields.tm_mday = std::min(int(vi->day->value),
		TagePerMonat(int(vi->mon->value) - 1, int(vi->year->value)));
	fields.tm_hour = int(vi->hour->value);
	fields.tm_min = int(vi->min->value);
	// A negative value lets mktime work out whether daylight saving time applies to this local
	// time.
	fields.tm_isdst = -1;
	return mktime(&fields);
}

void TDWindow::_Deliver()
{
	if (vi == nullptr)
		return;
	const int32 days = TagePerMonat(int(vi->mon->value) - 1, int(vi->year->value));
	if (vi->day->value > days)
		vi->day->value = days;

	const bool forField = fLink != nullptr;
	if (forField) {
		// The field's window may be gone, or the field with it: then nothing is delivered.
		if (!fFieldWindow.LockTarget())
			return;
		BLooper* looper = nullptr;
		// LockTarget leaves the window locked, and the messenger cannot unlock it, so the looper
		// is fetched for that.
		fFieldWindow.Target(&looper);
		TTextControl* field = fLink->Field();
		const bool timeOnly = field != nullptr && field->fOnlyTime;
		const std::string text = ResultText(timeOnly);
		bool delivered = false;
		if (field != nullptr) {
			// Told on cancel as well, so that the field learns its picker is closing.
			field->_PickerClosed(this);
			if (qmod != 0) {
				field->SetText(text.c_str());
				field->Update();
				delivered = true;
			}
		}
		// The lock goes before anything is sent: with a full message queue, sending could wait for
		// a thread that itself waits for this lock. The text and the mode were copied earlier, so
		// the field is not touched again.
		if (looper != nullptr)
			looper->Unlock();
		if (delivered) {
			if (timeOnly) {
				BMessage message(TD_TIME_PICKED);
				message.AddString("RTim", text.c_str());
				fFieldWindow.SendMessage(&message);
			} else {
				BMessage message(TD_PICKED);
				fFieldWindow.SendMessage(&message);
			}
		}
		return;
	}
	if (qmod == 0 || !alternatTarget.IsValid())
		return;
	BMessage message(TD_NEW_DATE);
	// This target gets date and time even from a time-only picker.
	message.AddString("_newDate", ResultText(false).c_str());
	message.AddInt32("_newTime", int32(ResultMoment()));
	alternatTarget.SendMessage(&message);
}
