#ifndef TD_STRING_VIEW_H
#define TD_STRING_VIEW_H

#include <memory>

#include "StringView.h"

class BBitmap;

// Cell numbers of the picker.
enum {
	TD_CELL_YEAR = 1,
	TD_CELL_MONTH = 2,
	TD_CELL_DAY = 3,
	TD_CELL_HOUR = 4,
	TD_CELL_MINUTE = 5,
	TD_CELL_LEFT_CAP = 51,
	TD_CELL_RIGHT_CAP = 52,
	TD_CELL_SEPARATOR = 99
};

// One cell of the date picker: a value stepped by keys (acted on at release), clicks on its
// arrows and the wheel, wrapping at both ends of its range. Cells numbered above 39 are the
// group frames' caps and the separators: they ignore clicks and are never selected.
// Messages: 'TDSV' (int32 "_lfdnr") and 'Qmod' (int32 "_QuitMod") go to the parent view.
class TDStringView : public BStringView {
public:
	TDStringView(BRect frame, const char* name, const char* text, int32 number);
	~TDStringView() override;

	// Stores the smaller as min, the larger as max; the value is left alone.
	void SetRange(int32 a, int32 b);
	// Selected and focused when n is this cell's number, otherwise deselected.
	void SetOnFocus(int32 n);
	// The cell's text for v: "%4ld" year, month label, "%02ld" day, hour and minute.
	void FormatValue(int32 v);
	// Adds delta, wraps past either end, shows the new value.
	void Step(int32 delta);

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void KeyUp(const char* bytes, int32 numBytes) override;
	void MessageReceived(BMessage* message) override;

	std::unique_ptr<BBitmap> uimg;
	std::unique_ptr<BBitmap> dimg;
	int32 lnr;
	int32 value;
	int32 min = 0;
	int32 max;
	bool select = false;

private:
	void _ToParent(BMessage* message);
};

#endif
