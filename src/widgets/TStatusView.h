#ifndef T_STATUS_VIEW_H
#define T_STATUS_VIEW_H

#include <memory>
#include <string>

#include "View.h"

class BButton;
class BStringView;
class Datum;
class BString;

// Message codes of the strip.
enum {
	TS_CHANGE_RULE = '2RUL', // "Change": to the strip's parent view (the rule editor)
	TS_SKIP = 'O_CL',        // "Skip": to the strip
	TS_SAVE = 129            // the strip asks its window to save
};

// The editor's alarm strip: a coloured band with the state's text (or the rule's next
// occurrence), the warning text at the top right, the rule group letter, "Change" in state
// 4 and "Skip" for an alarm missed while nothing ran. States as the event view computes
// them: 0 no alarm, 1 and 2 pending, 3 gone, 4 recurring by rule.
class TStatusView : public BView {
public:
	// `lastAlert` is not owned and may be null; a warning text "OOPS" with it shows the
	// missed moment after the text.
	TStatusView(BRect frame, const char* name, const char* ruleText, const char* warnText,
		Datum* lastAlert, uint32 resizingMode = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW);
	~TStatusView() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MessageReceived(BMessage* message) override;

	// A new rule string: `text` wins over `rule` when both are given. What is shown changes
	// only at the next StateToColor with another state.
	virtual void SetRuleText(BString* rule, char* text);
	// Applies a state; the state already applied does nothing.
	virtual void StateToColor(int32 state);

	// The band's colour now.
	rgb_color BandColor() const { return fBand; }

	std::string fText;
	std::string fRText;
	std::string fWText;
	BButton* door = nullptr;
	BButton* clLost = nullptr;
	BStringView* fStrView = nullptr;
	BStringView* fTimeView = nullptr;
	int32 fState = 5;
	int32 ru_grp = 5;
	std::unique_ptr<Datum> nextAlert;
	Datum* lastAlert;

private:
	rgb_color fBand;
};

// The rule group of a rule string: 0 "YM1", 1 "MD", 2 "W1", 3 "D1" at its start, else
// `none`.
int32 RuleGroupOf(const char* rule, int32 none);

#endif
