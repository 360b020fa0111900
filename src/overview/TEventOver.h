#ifndef T_EVENT_OVER_H
#define T_EVENT_OVER_H

#include <ctime>
#include <memory>
#include <vector>

#include "EntryRef.h"
#include "View.h"

class BButton;
class BRadioButton;
class BScrollBar;
class BStringView;
class Datum;
class EBox;
class EvCLink;
class TMonatView;
class TMTitleView;

// The overview's collected events; the list owns its records.
using EventList = std::vector<std::unique_ptr<EvCLink>>;

// Message codes of the overview.
enum {
	OVER_INIT = 'Oini',
	OVER_MONTH = 'OMon',
	OVER_WEEK = 'OWee',
	OVER_DAY = 'ODay',
	OVER_ADD = 'OAdd',
	OVER_DEC = 'ODec',
	OVER_TODAY = 'OTDy',
	OVER_SELECT = 'OSel'
};

// Chart styles.
enum { OVER_STYLE_MONTH = 1, OVER_STYLE_WEEK = 2, OVER_STYLE_DAY = 3 };

// The calendar overview of the editor window: every event with an alarm, marked on the days
// of the shown month and shown as tiles in a month, week or day chart.
class TEventOver : public BView {
public:
	TEventOver(BRect frame, const char* name, entry_ref* ref);
	~TEventOver() override;

	void AttachedToWindow() override;
	void MessageReceived(BMessage* message) override;
	void Draw(BRect updateRect) override;

	virtual void Wheel4Scrollbars(BMessage* message);
	virtual void FixupScrollbar();
	virtual void EventsInStyle();
	virtual void ModifyShowDatum(int step, bool today);
	// Reads every event with an alarm from the events folder into the list.
	virtual void GetAllEvents(EventList& list);
	virtual void ListEventsDetail(const EventList& list);
	// Marks each event's days of the month of `shown`.
	virtual void EventsImMonat(EventList& list, Datum* shown);

	// 1 when the rule falls on the date, 0 when not, -1 when a yearly rule's day falls in
	// a month outside its list (the scan of the month ends there).
	static int32 IsValidRuleDay(const EvCLink* event, const Datum* date);
	// Stable: equal keys keep their order in the list.
	static void SortAttValue(EventList& list);
	static void SortSecValue(EventList& list);

	std::unique_ptr<Datum> showDatum;
	time_t fSaveTimeT = 0;
	int32 vStyle = OVER_STYLE_DAY;
	int32 fDateFormat = 0;
	int32 ex_dateformat = 0;
	EBox* box = nullptr;
	TMonatView* chartA = nullptr;
	TMTitleView* chartT = nullptr;
	BScrollBar* sb = nullptr;
	EventList allList;
	BStringView* teInfo = nullptr;
	BButton* selD = nullptr;
	BButton* vAdd = nullptr;
	BButton* vDec = nullptr;
	BButton* vToDy = nullptr;
	BRadioButton* vMonat = nullptr;
	BRadioButton* vWoche = nullptr;
	BRadioButton* vTag = nullptr;

private:
	struct RuleCache;

	void _ChartsTakeDate();
	void _SortByStyle();

	std::unique_ptr<RuleCache> fRuleCache;
};

#endif
