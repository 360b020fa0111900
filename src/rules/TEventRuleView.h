#ifndef T_EVENT_RULE_VIEW_H
#define T_EVENT_RULE_VIEW_H

#include <functional>
#include <memory>
#include <string>

#include "Box.h"
#include "EntryRef.h"
#include "File.h"
#include "String.h"

class BButton;
class BMenuField;
class BPopUpMenu;
class Datum;
class TTextControl;

// Message codes of the panel.
enum {
	RULE_CONTROL = 'ERul',
	RULE_CANCEL = 'CANC',
	RULE_DONE = 'R_OK',
	RULE_HANDED_BACK = '2RUL',
	RULE_TIME_MODIFIED = 'rMMG',
	RULE_TIME_ENTERED = 'rMSG'
};

// Rule groups as the group menu numbers them.
enum { RULE_GROUP_YEARLY = 1, RULE_GROUP_MONTHLY, RULE_GROUP_WEEKLY, RULE_GROUP_DAILY };

// The panel over the event form in which the user composes a rule string from a group
// menu, check boxes for months, week ordinals or weekdays, a day menu and a time field.
// Done hands the assembled rule back, Cancel the one it started with.
class TEventRuleView : public BBox {
public:
	TEventRuleView(BRect frame, const char* name, entry_ref* file, Datum* start, BString& rule);
	~TEventRuleView() override;

	void AttachedToWindow() override;
	void MessageReceived(BMessage* message) override;

	virtual void WheelSupport(BMessage* wheel);
	virtual void SetDefaultRule();
	virtual void EraseChildsForGroup(const char* label, bool all);
	virtual void ListDefinition();
	virtual void WriteNewRule();
	virtual void CalcNextAlert();
	virtual void AddMonate(BRect bounds);
	virtual void AddWochen(BRect bounds);
	virtual void AddWoTage(BRect bounds);
	virtual void AddAtDay(BRect bounds, long count);
	virtual void AddAtTime(BRect bounds);
	virtual void AddAtTimeMD(BRect bounds, bool fromStart, const char* text);
	virtual void AddDuration(BRect bounds);

	entry_ref lfile;
	BFile fFile;
	std::unique_ptr<Datum> FxDatum;
	Datum* FxStart;
	int32 ex_dateformat;
	int32 lastMGrp = RULE_GROUP_YEARLY;
	std::string xRuletxt;
	std::string nRuletxt;
	BButton* done = nullptr;
	BButton* canc = nullptr;
	BPopUpMenu* fRule = nullptr;
	BMenuField* fMenu = nullptr;
	TTextControl* fTC = nullptr;
	BPoint pbot;
	BPoint ptop;
	bool EmptyRule;
	// Where WriteNewRule hands the rule: the editor view that holds the panel.
	std::function<void(const char*)> fRuleTaker;

private:
	BRect _GroupBounds() const;
	void _Colour(BView* view) const;
};

#endif
