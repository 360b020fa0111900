#ifndef TD_WINDOW_H
#define TD_WINDOW_H

#include <memory>
#include <string>

#include "Messenger.h"
#include "Window.h"

class TDView;
class TFieldLink;
class TTextControl;

// Message codes of the picker.
enum {
	TD_QUIT_MOD = 'Qmod',    // int32 "_QuitMod": 1 confirms, 0 cancels; then the picker quits
	TD_PICKED = 'TDnt',      // to the field's window: a date/time was picked into the field
	TD_TIME_PICKED = 'ERul', // to the field's window: string "RTim" "HH:MM", time-only field
	TD_NEW_DATE = 'TDNT'     // to the other target: string "_newDate", int32 "_newTime"
};

// The date picker: a small floating window with its own thread. When it goes away it
// delivers the chosen value if it was confirmed: into its field (under the lock of the
// field's window, then 'TDnt' or 'ERul' posted there) or, without a field, as 'TDNT' to the
// other target. A quit request closes it without a result.
class TDWindow : public BWindow {
public:
	// `where` gives only the top-left corner; `field` and `initial` may be null. Without a
	// field the cells start at the current time in the global date order; `initial`
	// replaces the starting text.
	TDWindow(BPoint where, const char* title, TTextControl* field, bool withTime,
		bool onlyTime, const char* initial);
	~TDWindow() override;

	void MessageReceived(BMessage* message) override;
	// The receiver of 'TDNT' when there is no field (the overview's view).
	void SetAlternateTarget(BHandler* target);

	// The text and moment the cells give now, the day clamped to the month.
	std::string ResultText(bool onlyTime) const;
	time_t ResultMoment() const;

	int32 DateF;
	std::string exb;
	int32 qmod = 0;
	TDView* vi;
	TTextControl* dad;
	BMessenger alternatTarget;
	bool fWithMinSec;
	bool fOnlyTime;

private:
	void _Deliver();

	std::shared_ptr<TFieldLink> fLink;
	BMessenger fFieldWindow;
};

#endif
