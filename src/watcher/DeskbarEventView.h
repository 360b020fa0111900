#ifndef DESKBAR_EVENT_VIEW_H
#define DESKBAR_EVENT_VIEW_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EventLView.h"
#include "Messenger.h"

class BBitmap;
class EvCLink;
class BList;
class BMessageRunner;
class BWindow;
class EventXWindow;
class Prefs;

// The watcher proper, a replicant in the Deskbar named "Tesvar": once a second it moves its
// own clock on and fires the alarm that has come (at most one a pulse; by the instant it
// rings at, so that a late pulse or a slow rescan rings it late rather than losing it,
// and the repeated hour of a clock change rings nothing twice), it rescans within two
// seconds of another program's change to the volume's index, every 150 seconds and at
// midnight, and it shows the number of coming alarms, red when some were missed, and a red
// "X" while the events cannot be searched. Everything runs on the thread of the window that
// holds it, except the reading of a scan among many events (the first one included): that
// runs on a worker and its result comes back to the window thread as a message, which
// applies it. Until the first result is there the count shows three dots and the menu
// says the events are being read.
class DeskbarEventView : public EventLView {
public:
	// Only for the archive handed to the Deskbar.
	DeskbarEventView(BRect frame);
	// The live replicant.
	DeskbarEventView(BMessage* archive);
	virtual ~DeskbarEventView();

	static BArchivable* Instantiate(BMessage* archive);
	status_t Archive(BMessage* archive, bool deep = true) const override;

	void MessageReceived(BMessage* message) override;
	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void Pulse() override;

	void AddIcon();
	// The character the icon shows for a number of coming alarms: the digit, "X" above 9.
	static char CountMark(int32 count);
	void CloseToolWindows(bool closeNext, bool closeInfo);
	// The window, locked, while its messenger reaches it; nullptr once it is gone.
	static BWindow* LockedTool(const BMessenger& link, BWindow* window);
	void LanguageChanged() override;
	void WorkspaceSett(int32 n);
	void StartViaBootscript(BMessage* message);
	void Remove();

	std::unique_ptr<Prefs> fWatchPrefs;
	uint32 fDaySecs;
	uint32 fScanTicks;
	std::unique_ptr<BList> fAlerts;
	std::unique_ptr<BBitmap> fIcon;
	int32 fOopsCount;
	// The last scan's status: not B_OK while the events cannot be searched (the list keeps
	// the alarms found before).
	status_t fScanStatus;
	std::unique_ptr<BMessageRunner> fRunner;
	// The index's change stamp as last seen, and for how many pulses it has been moving
	// since the last rescan (0: not at all).
	int64 fChangeStamp;
	uint32 fChangePulses;
	// The clock when the stamp was last found unmoved: a change seen moving comes after
	// it, and its alarms due up to a minute before it still ring.
	time_t fStampQuietAt;
	time_t fChangedAfter;
	// Where the watcher started or woke (or the clock went back): what came before shows
	// as missed, whatever changes.
	time_t fRingFloor;
	uint32 fRescans;
	// The events the last scan found; from fAsideFrom on a rescan reads off the window thread.
	size_t fEventCount;
	size_t fAsideFrom;
	// Runs a rescan's reading off the window thread: on the process's workers.
	std::function<void(std::function<void()>)> fRunAside;
	// What every new replicant starts with as fAsideFrom and fRunAside (its first scan
	// already reads by them), and from how many events its first scan reads aside.
	static size_t sAsideFrom;
	static size_t sFirstAsideFrom;
	static std::function<void(std::function<void()>)> sRunAside;
	// The first scan has not been taken yet.
	bool fReading;
	// Tool windows run on threads of their own and may be gone at any moment: each is
	// reached only through its messenger's lock, which fails once the window has quit.
	BWindow* fNextWin;
	BWindow* fInfoWin;
	EventXWindow* fToolWin;
	BMessenger fNextLink;
	BMessenger fInfoLink;
	BMessenger fToolLink;

private:
	struct AsideScan;
	// An alarm that rang: a new list that brings it back does not ring it again.
	struct Rung {
		std::string path;
		time_t at;
	};

	void _InitCommon();
	// The first scan: on the window thread, or aside among many events.
	void _FirstScan();
	// Fills the alarm list and the count of missed alarms.
	void _Scan();
	// The menu's texts that say what the replicant is doing.
	void _ShowReading();
	// The scan's status and count of missed alarms (a negative count: why it has none).
	void _TakeStatus(status_t status, int oops);
	void _Rescan();
	// The counter has fallen away from the clock (a suspend, a stall, a changed clock):
	// take the clock's second and rescan, so that passed alarms show as missed.
	bool _Resynchronise();
	// Rescans once a burst of changes has settled (a pulse without a change), or on the
	// second pulse of a burst that goes on.
	void _FollowChanges();
	void _RescanAside();
	void _ApplyAsideScan();
	// Marks the alarms of a new list that rang already; drops those listed to ring late.
	void _CarryOver();
	bool _HasRung(const EvCLink* alarm) const;
	// Rings the earliest alarm due by `now` that has not rung, if any.
	void _RingDue(time_t now);

	// The rescan being read aside, if any; another was asked for meanwhile.
	std::shared_ptr<AsideScan> fAside;
	bool fRescanAgain;
	// Moves on at midnight and when the counter is set from the clock: a rescan that began
	// before judged by another day or clock, and its result is dropped.
	uint32 fScanEpoch;
	std::vector<Rung> fRung;
	// Alarms from this instant on are still to ring; those before it rang or were missed.
	time_t fRingFrom;
	// The clock at the last pulse: a longer gap than a stall is a suspend.
	time_t fLastPulse;
};

// The second of the day of the layer's clock, in local time.
uint32 CurrentDaySecond();

// The watcher's replicant and add-on signature, and the beep event it plays.
extern const char* const kWatcherSignature;  // "application/x-vnd.VorivEvizori"
extern const char* const kWatcherItemName;   // "Tesvar"
extern const char* const kAlarmBeepEvent;    // "Orvane pops"

#endif
