#ifndef TD_VIEW_H
#define TD_VIEW_H

#include <string>

#include "View.h"

class TDStringView;

// The picker's content: the title, the date group (year, month, day), the time group (hour,
// minute) and the "Done" and "Cancel" buttons. Handles 'TDSV' (select a cell); everything
// else travels on to the picker window.
class TDView : public BView {
public:
	// `initial` is read at the fixed character positions of `dateFormat` (0 year first,
	// 1 month first, 2 day first).
	TDView(BRect frame, const char* initial, const char* title, int32 dateFormat,
		bool withMinSec, bool onlyTime);

	void AttachedToWindow() override;
	// The day cell starts selected, the hour cell in time-only mode.
	void AllAttached() override;
	void Draw(BRect updateRect) override;
	void MessageReceived(BMessage* message) override;

	// Selects cell n: the day's range follows the current month and year first.
	void SelectCell(int32 n);
	TDStringView* Cell(int32 number) const;

	int32 DateFormat;
	std::string ins;
	std::string tit;
	TDStringView* year;
	TDStringView* mon;
	TDStringView* day;
	TDStringView* hour;
	TDStringView* min;
	TDStringView* nylA;
	TDStringView* nylB;
	TDStringView* nylD;
	bool fWithMinSec;
	bool fNurTime;
};

#endif
