#ifndef EVENT_VIEW_H
#define EVENT_VIEW_H

#include <array>
#include <ctime>
#include <memory>
#include <string>

#include "View.h"

class EBox;
class BButton;
class BFile;
class BFilePanel;
class BList;
class BMenuField;
class BMessageRunner;
class BPopUpMenu;
class BScrollView;
class BStringView;
class TStatusView;
class TTextControl;
class BTextView;
class Datum;
struct entry_ref;
struct EventForm;

// Message codes of the form, the window and the application.
enum : uint32 {
	kMsgNewEvent = 128,
	kMsgSave = 129,
	kMsgSaveAs = 130,
	kMsgRevert = 131,
	kMsgSelectAll = 133,
	kMsgGroupItem = 134,
	kMsgCategoryItem = 135,
	kMsgAlarmItem = 136,
	kMsgFieldModified = 137,
	kMsgSummary = 138,
	kMsgDescription = 139,
	kMsgGroup = 140,
	kMsgStart = 141,
	kMsgEnd = 142,
	kMsgLocation = 143,
	kMsgCategory = 144,
	kMsgSaved = 'ESaV',
	kMsgRuleChange = '2RUL',
	kMsgRule = 'ERul',
	kMsgPickerDone = 'TDnt',
	kMsgMailing = 'EAIL',
	kMsgOpenUrl = 'IURL',
	kMsgExport = 'IE2F',
	kMsgImport = 'II4F',
	kMsgImportCalendar = 'II4C',
	kMsgEnd2Start = 'ItES',
	kMsgOverview = 'OVER',
	kMsgWindowClosed = 'Orvn'
};

// Field numbers of the form.
enum {
	FIELD_SUMMARY = 0,
	FIELD_DESCRIPTION = 1,
	FIELD_GROUP = 2,
	FIELD_START = 3,
	FIELD_END = 4,
	FIELD_LOCATION = 5,
	FIELD_CATEGORY = 6,
	FIELD_COUNT = 7
};

// The editor's own alarm state beside those of the watcher: the alarm follows a rule.
inline constexpr int32 ALARM_RULE = 4;

// The form in which one event is edited: it reads the event's attributes when attached,
// keeps the values that are not plain text, and writes everything back on Save.
class TEventView : public BView {
public:
	TEventView(BRect frame, const char* name, entry_ref* ref);
	virtual ~TEventView();

	void AttachedToWindow() override;
	void MessageReceived(BMessage* message) override;

	virtual void WheelSupport(BMessage* message);
	virtual void LanguageChanged();
	virtual void ToggleEnd2Start();
	virtual void ToggleStartLabel();
	virtual void UpdateAlarmCalc();
	virtual void ConfigTheRule(bool open);
	virtual void CheckDragged(BMessage* message);
	virtual void CheckLink();
	virtual void CheckAttendees();

	void BuildGroupMenu();
	// True when there is something to save: a change, a start or end typed but not
	// confirmed yet, or a text typed.
	bool CheckSave() const;
	const char* GetField(int32 n) const;
	// Switches to the file `ref` and saves into it; false when the save failed.
	bool NewFile(entry_ref* ref);
	// Back to a file (or to none) without saving, after a Save As that failed.
	void UseFile(entry_ref* ref);
	// True when the event is on disk as shown. A failure was shown to the user and leaves
	// the file as it was and the changes marked unsaved.
	bool Save();
	void SetField(int32 n, const char* text, bool replace);
	bool TextSelected();
	void GetNewRuleText(const char* rule);
	void ChangeDateFormat(int32 order);
	int32 IsAlarmAktiv(bool flag);
	unsigned long AlarmVInSec() const;

	// For the window and the tests.
	int32 AlarmState() const { return fAlarmState; }
	const char* AlarmText() const { return sAlarm.c_str(); }
	const char* RuleText() const { return sExRule.c_str(); }
	const char* ExtdFlagsText() const { return fExtd.c_str(); }
	int32 DateFormat() const { return fDateFormat; }
	time_t StartMoment() const;
	time_t EndMoment() const;
	TTextControl* FieldControl(int32 n) const { return fField[n]; }
	BTextView* DescriptionView() const { return fDesc; }
	BPopUpMenu* AlarmMenu() const { return fAlarm; }
	BPopUpMenu* GroupMenu() const { return fGroups; }
	BPopUpMenu* CategoryMenu() const { return fCategs; }
	BView* RulePanel() const { return cfBox; }
	TStatusView* StatusStrip() const { return fRuleInfo; }
	// The iCalendar text an export writes. The event's UID, once made or imported, stays
	// with the view and goes into the event file at the next save.
	std::string ExportText();

private:
	TTextControl* _MakeField(int32 n, BRect frame, const char* label, int32 length,
		uint32 code, bool picker = false);
	void _TakeAsSaved(int32 n);
	void _SetFieldText(int32 n, const char* text);
	void _ReadAttributes();
	void _ShowState();
	// Shows the state anew at the moment the shown alarm comes, which changes it.
	void _FollowAlarm();
	// The state of the event as on disk (its start and alarm as last read or saved), now.
	int32 _SavedStateNow() const;
	void _RelabelAlarmItems();
	void _FillList(BPopUpMenu* menu, const char* names, uint32 code, const char* key);
	void _SaveFailed(const char* why);
	bool _TimesTyped() const;
	bool _TextsTyped() const;
	std::string _FileName() const;
	// The calendar import and export work on a copy of the form.
	void _ToForm(EventForm* form) const;
	void _FromForm(const EventForm& form);
	void _Import(bool calendar);
	void PrintToFile();

	entry_ref* lfile;  // the window's, not owned
	std::unique_ptr<BFile> fFile;
	BPopUpMenu* fGroups = nullptr;
	BPopUpMenu* fCategs = nullptr;
	BPopUpMenu* fAlarm = nullptr;
	std::array<TTextControl*, FIELD_COUNT> fField{};
	BView* cfBox = nullptr;
	TStatusView* fRuleInfo = nullptr;
	std::string fBuffer;
	std::string sAlarm = "None";
	std::string sExRule;
	std::string fExtd = "-u-m--";
	std::string fWarnText;
	bool SomeChanged = false;
	bool ImportIsPossible = false;
	int32 fDateFormat;
	bool WithUrl = false;
	bool WithMail = false;
	std::unique_ptr<Datum> fExec;
	std::unique_ptr<Datum> fEnd;
	std::unique_ptr<Datum> fNow;
	time_t lastRuleAlert = 0;
	int32 fAlarmState = 0;

	EBox* box = nullptr;
	BTextView* fDesc = nullptr;
	BScrollView* fDescScroll = nullptr;
	BStringView* someT = nullptr;
	BMenuField* fieldA = nullptr;
	BMenuField* fieldB = nullptr;
	BMenuField* fieldC = nullptr;
	BButton* bUrl = nullptr;
	BButton* bMail = nullptr;
	std::unique_ptr<TTextControl> fDescField;  // never shown
	std::unique_ptr<Datum> fLastAlert;  // for the strip
	// What is on disk, for the state closing leaves.
	time_t fSavedStart = 0;
	std::string fSavedAlarm = "None";
	std::unique_ptr<BMessageRunner> fAlarmComes;
	std::string fLoadedDescription;
	std::unique_ptr<BFilePanel> fExportPanel;
	std::string fUid;
	bool fUidUnsaved = false;
};

#endif
