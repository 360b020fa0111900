#include "DeskbarEventView.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

#include "Alert.h"
#include "AlarmScans.h"
#include "AboutWindow.h"
#include "AnyAlert.h"
#include "Application.h"
#include "Beep.h"
#include "Bitmap.h"
#include "BootScript.h"
#include "Datum.h"
#include "Deskbar.h"
#include "Diagnostics.h"
#include "EvCLink.h"
#include "Entry.h"
#include "Errors.h"
#include "File.h"
#include "EventFile.h"
#include "EventXWindow.h"
#include "FindDirectory.h"
#include "fs_index.h"
#include "HandOffs.h"
#include "InterfaceDefs.h"
#include "LabelTable.h"
#include "List.h"
#include "Menu.h"
#include "MenuItem.h"
#include "Message.h"
#include "MessageRunner.h"
#include "NextWindow.h"
#include "Node.h"
#include "Notification.h"
#include "OS.h"
#include "Path.h"
#include "PopUpMenu.h"
#include "Prefs.h"
#include "Roster.h"
#include "SmallEventIcon.h"
#include "WatcherState.h"
#include "Volume.h"
#include "VolumeRoster.h"
#include "Window.h"
#include "WorkerPool.h"
#include "ZTLangMenu.h"

const char* const kWatcherSignature = "application/x-vnd.VorivEvizori";
const char* const kWatcherItemName = "Tesvar";
const char* const kAlarmBeepEvent = "Orvane pops";

namespace {

constexpr uint32 kDaySeconds = 86400;
// A pulse that finds its counter this far from the clock resynchronises.
constexpr int64 kMaxDrift = 2;
// One that rang is moved back by a few seconds: the countdown shows it gone, and a change
// within a few seconds of it waits with its rescan.
constexpr uint32 kRingWindow = 3;
constexpr uint32 kRungMark = 5;
// A pulse this much later than the last is a suspend, not a stall: the alarms of the gap
// show as missed instead of ringing late.
constexpr time_t kLateRingFor = 60;
// From this many events on a rescan would hold the pulse too long: it reads aside.
constexpr size_t kAsideFrom = 1000;
// The first scan costs a few times a later one (it makes the indexes of a new home and
// writes every event's state): it reads aside from fewer.
constexpr size_t kFirstAsideFrom = 250;
// A rescan read aside has its result.
constexpr uint32 kMsgScanRead = 'Escr';

// The replicant's own texts, translated by their English wording as language files
// translate the labels.
const char* const kWatcherTexts[] = {"Reading events..", nullptr};
const char* const kReadingText = kWatcherTexts[0];

// The number of event files the index knows (up to `atMost`), without reading them; -1 when
// it cannot tell.
int64 IndexedEvents(size_t atMost)
{
	BVolume boot;
	int64 count = 0;
	if (BVolumeRoster().GetBootVolume(&boot) != B_OK
		|| layer::IndexedCount(boot.Device(), "BEOS:TYPE", EVENT_MIME_TYPE,
			int64(std::min<size_t>(atMost, INT64_MAX)), &count) != B_OK)
		return -1;
	return count;
}

// The path of an alarm's event ("" when it has none).
std::string AlarmPath(const EvCLink* alarm)
{
	BPath path;
	if (alarm->ent == nullptr || alarm->ent->GetPath(&path) != B_OK)
		return std::string();
	return path.Path();
}

// The file manager as the alarm starts it: the platform's system folder by its short name.
const char* const kAlarmTrackerPath = "/system/Tracker";

// Starts the file manager with one path, as a process of its own.
void OpenInFileManager(const char* path, const char* tracker = kTrackerPath)
{
	entry_ref executable;
	executable.SetPath(tracker);
	const char* args[] = {path};
	status_t status = be_roster->Launch(&executable, 1, args);
	diag_printf("dpv Tracker '%s': %s\n", path, strerror_b(status));
}

// Shows a firing alarm on the desktop as well: what, when and where; a click opens the event.
void NotifyAlarm(const char* path, time_t moment)
{
	BNode node(path);
	std::string summary;
	std::string location;
	if (ReadTextAttr(&node, E_SUMMARY, &summary) != B_OK || summary.empty())
		summary = BPath(path).Leaf();
	ReadTextAttr(&node, E_LOCATION, &location);
	std::string content = Datum(moment).Styled(4);
	if (!location.empty())
		content += "\n" + location;
	BNotification notification(B_IMPORTANT_NOTIFICATION);
	notification.SetGroup(kWatcherItemName);
	notification.SetTitle(summary.c_str());
	notification.SetContent(content.c_str());
	entry_ref ref;
	ref.SetPath(path);
	notification.SetOnClickFile(&ref);
	notification.Send();
}

// The boot script's text ("" when it cannot be read).
std::string BootScriptText()
{
	BFile file(UserBootscriptPath().c_str(), B_READ_ONLY);
	off_t size = 0;
	if (file.InitCheck() != B_OK || file.GetSize(&size) != B_OK || size <= 0)
		return std::string();
	std::string text(size_t(size), '\0');
	ssize_t got = file.Read(text.data(), text.size());
	text.resize(got > 0 ? size_t(got) : 0);
	return text;
}

// The launch line counts as active only when it is there without its "#": a script
// without the watcher's block starts nothing.
bool BootLaunchActive()
{
	bool disabled = FixInUserBootscript(false, false, true);
	return !disabled && BootScriptText().find(kBootLaunchOn) != std::string::npos;
}

}  // namespace

// One rescan read on a worker. The worker fills it; the window thread takes it once done.
struct DeskbarEventView::AsideScan {
	~AsideScan() { EmptyEventList(&alarms); }

	std::mutex lock;
	bool abandoned = false;
	bool done = false;
	bool undelivered = false;
	uint32 epoch = 0;
	time_t ringFrom = 0;
	BList alarms;
	status_t status = B_OK;
	int oops = 0;
	size_t events = 0;
};

size_t DeskbarEventView::sAsideFrom = kAsideFrom;
size_t DeskbarEventView::sFirstAsideFrom = kFirstAsideFrom;
std::function<void(std::function<void()>)> DeskbarEventView::sRunAside
	= [](std::function<void()> task) { layer::WorkerPool::Default().Post(std::move(task)); };

uint32 CurrentDaySecond()
{
	time_t now = real_time_clock();
	struct tm parts;
	if (localtime_b(&now, &parts) == nullptr)
		return 0;
	return uint32(parts.tm_hour * 3600 + parts.tm_min * 60 + parts.tm_sec);
}

DeskbarEventView::DeskbarEventView(BRect frame)
	: EventLView(frame, kWatcherItemName)
{
	diag_printf("dpv DeskbarEventView(Rect)\n");
	ResizeTo(14, 14);
	_InitCommon();
	SetFontSize(9);
}

DeskbarEventView::DeskbarEventView(BMessage* archive)
	: EventLView(archive)
{
	diag_printf("dpv DeskbarEventView(Message)\n");
	ResizeTo(17, 16);
	SetFlags(Flags() | B_WILL_DRAW | B_PULSE_NEEDED);
	_InitCommon();
	if (fLangMenu != nullptr) {
		fLangMenu->MirrorDbStrList(kWatcherTexts);
		if (fLangMenu->InitWithLng.Length() > 6)
			fLangMenu->LoadDbLangFile(fLangMenu->InitWithLng.String());
	}
	fChangeStamp = layer::IndexChangeStamp();
	_FirstScan();
}

void DeskbarEventView::_InitCommon()
{
	rgb_color background = tint_color(ui_color(B_MENU_BACKGROUND_COLOR), B_DARKEN_1_TINT);
	SetViewColor(background);
	SetLowColor(background);
	fDaySecs = CurrentDaySecond();
	fScanTicks = 0;
	fOopsCount = 0;
	fScanStatus = B_OK;
	fChangeStamp = -1;
	fChangePulses = 0;
	fRescans = 0;
	fEventCount = 0;
	fAsideFrom = sAsideFrom;
	fRunAside = sRunAside;
	fReading = false;
	fRescanAgain = false;
	fScanEpoch = 0;
	fRingFrom = real_time_clock();
	fLastPulse = fRingFrom;
	fStampQuietAt = fRingFrom;
	fChangedAfter = fRingFrom;
	fRingFloor = fRingFrom;
	fNextWin = nullptr;
	fInfoWin = nullptr;
	fToolWin = nullptr;
	fAlerts = std::make_unique<BList>();
	fWatchPrefs = std::make_unique<Prefs>();
	fWatchPrefs->PutStartUpTime(int32(real_time_clock()));
}

DeskbarEventView::~DeskbarEventView()
{
	// A read under way finishes on its worker and hands its result to nobody: the panel
	// does not wait for it to end (the process's exit does).
	if (fAside != nullptr) {
		std::lock_guard<std::mutex> hold(fAside->lock);
		fAside->abandoned = true;
	}
	CloseToolWindows(true, true);
	fIcon.reset();
	EmptyEventList(fAlerts.get());
	fAlerts.reset();
	if (fWatchPrefs == nullptr)
		fWatchPrefs = std::make_unique<Prefs>();
	fWatchPrefs->Save();
	fWatchPrefs.reset();
	if (LockedTool(fToolLink, fToolWin) != nullptr)
		fToolWin->Quit();
	fToolWin = nullptr;
	fRunner.reset();
}

BArchivable* DeskbarEventView::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, kWatcherItemName)) {
		diag_printf("dpv Instantiate validate bad\n");
		return nullptr;
	}
	return new DeskbarEventView(archive);
}

status_t DeskbarEventView::Archive(BMessage* archive, bool deep) const
{
	status_t status = BView::Archive(archive, deep);
	if (status != B_OK)
		return status;
	archive->AddString("add_on", kWatcherSignature);
	return archive->AddString("class", kWatcherItemName);
}

void DeskbarEventView::AddIcon()
{
	fIcon = std::make_unique<BBitmap>(
		BRect(0, 0, kSmallEventIconWidth - 1, kSmallEventIconHeight - 1), B_CMAP8);
	// The bitmap's rows are padded to 4 bytes; 16 pixels need none.
	fIcon->ImportBits(kSmallEventIcon, sizeof(kSmallEventIcon), kSmallEventIconWidth, 0,
		B_CMAP8);
}

void DeskbarEventView::AttachedToWindow()
{
	diag_printf("dpv AttachedTo..\n");
	BView::AttachedToWindow();
	AddIcon();
	if (fPopUp != nullptr) {
		TargetMenus(BMessenger(this));
		fNoiseItem->SetMarked(fWatchPrefs->fUseSound);

		long stored = SGWorkspace(-1, false);
		int32 workspaces = count_workspaces();
		if (stored < 1 || stored > 6 || stored > workspaces)
			fCurrentItem->SetMarked(true);
		for (int32 i = 1; i < fWorkspaceMenu->CountItems(); i++)
			fWorkspaceMenu->ItemAt(i)->SetMarked(stored == i);

		bool active = BootLaunchActive();
		fBootItem->SetMarked(active);
		fBootItem->Message()->what = active ? kMsgBootScriptOff : kMsgBootScriptOn;

		BPath home;
		if (fQueryMenu != nullptr && (find_directory(B_USER_DIRECTORY, &home) != B_OK
				|| strstr(home.Path(), "/boot/home") == nullptr))
			fQueryMenu->SetEnabled(false);
	}
	LanguageChanged();
	BMessage tick(kMsgRunner);
	fRunner = std::make_unique<BMessageRunner>(BMessenger(this), &tick, 1000000);
	// The first read among many events begins once the view is in its window: what the
	// attaching reads and writes does not wait for the index work of the read.
	if (fReading && fAside == nullptr)
		_RescanAside();
}

void DeskbarEventView::LanguageChanged()
{
	EventLView::LanguageChanged();
	if (fWorkspaceMenu == nullptr)
		return;
	if (fWorkspaceMenu->Superitem() != nullptr)
		fWorkspaceMenu->Superitem()->SetLabel(getLabel(kLabelOnWorkspace));
	fCurrentItem->SetLabel(getLabel(kLabelCurrent));
	_ShowReading();
}

void DeskbarEventView::_ShowReading()
{
	if (fRescanItem == nullptr)
		return;
	fRescanItem->SetLabel(fReading ? getLabel(kReadingText) : getLabel(kLabelRescan));
	fRescanItem->SetEnabled(!fReading);
}

void DeskbarEventView::Draw(BRect)
{
	if (fIcon != nullptr) {
		drawing_mode mode = DrawingMode();
		SetDrawingMode(B_OP_OVER);
		DrawBitmap(fIcon.get(), BPoint(1, 1));
		SetDrawingMode(mode);
	}
	int32 count = fAlerts != nullptr ? fAlerts->CountItems() : 0;
	SetHighColor(224, 224, 224);
	FillRect(BRect(8, 2, 15, 12));
	SetFontSize(10);
	// A scan that could not run shows "X" in red: alarms may be missing from the count.
	if (fReading) {
		// Still reading: no count yet.
		SetHighColor(10, 10, 10);
		for (float x = 9; x <= 13; x += 2)
			FillRect(BRect(x, 9, x, 10));
		return;
	}
	char digit[2] = {fScanStatus != B_OK ? 'X' : CountMark(count), '\0'};
	if (fOopsCount > 0 || fScanStatus != B_OK)
		SetHighColor(230, 10, 10);
	else
		SetHighColor(10, 10, 10);
	DrawString(digit, BPoint(8, 11));
}

char DeskbarEventView::CountMark(int32 count)
{
	return count >= 0 && count <= 9 ? char('0' + count) : 'X';
}

void DeskbarEventView::MouseDown(BPoint where)
{
	MakeFocus(true);
	uint32 buttons = 0;
	BMessage* current = Window() != nullptr ? Window()->CurrentMessage() : nullptr;
	if (current == nullptr || current->FindInt32("buttons", reinterpret_cast<int32*>(&buttons))
		!= B_OK) {
		BPoint ignored;
		GetMouse(&ignored, &buttons, false);
	}
	if (buttons == B_PRIMARY_MOUSE_BUTTON) {
		BPath events;
		if (find_directory(B_USER_DIRECTORY, &events) == B_OK && events.Append("events") == B_OK)
			OpenInFileManager(events.Path());
		return;
	}
	EventLView::MouseDown(where);
}

void DeskbarEventView::_FirstScan()
{
	// Among many events the first scan (which also makes the indexes of a new home) would
	// hold the panel for seconds.
	int64 events = sFirstAsideFrom == 0 ? 0 : IndexedEvents(sFirstAsideFrom);
	if (events < 0 || size_t(events) < sFirstAsideFrom) {
		_Scan();
		return;
	}
	// Read aside once the view is in its window.
	fReading = true;
}

void DeskbarEventView::_Scan()
{
	status_t status = AllEventInAlert(fAlerts.get(), false, true, &fEventCount, fRingFrom);
	_TakeStatus(status, OopsEvents());
	// The first scan among many events is as large as a read aside, and the panel lives long.
	if (fEventCount >= fAsideFrom)
		layer::ReturnFreeMemory();
}

void DeskbarEventView::_TakeStatus(status_t status, int oops)
{
	fScanStatus = status;
	if (oops >= 0)
		fOopsCount = oops;
	else if (fScanStatus == B_OK)
		fScanStatus = oops;
	if (fScanStatus != B_OK)
		diag_printf("dpv scan failed: %s\n", strerror_b(fScanStatus));
}

void DeskbarEventView::_Rescan()
{
	// Taken before the scan: a change while it runs, which it may have missed, brings another.
	fChangeStamp = layer::IndexChangeStamp();
	fChangePulses = 0;
	fStampQuietAt = real_time_clock();
	// Until a first result was taken the home counts as large: that is why it read aside.
	if (fAside != nullptr
		|| ((fReading || fEventCount >= fAsideFrom) && Window() != nullptr)) {
		_RescanAside();
		return;
	}
	_Scan();
	fDaySecs = CurrentDaySecond();
	_CarryOver();
	fRescans++;
	Invalidate();
}

void DeskbarEventView::_RescanAside()
{
	// One at a time: the next begins when this one's result has been taken.
	if (fAside != nullptr) {
		fRescanAgain = true;
		return;
	}
	fRescanAgain = false;
	auto scan = std::make_shared<AsideScan>();
	scan->epoch = fScanEpoch;
	scan->ringFrom = fRingFrom;
	fAside = scan;
	BMessenger view(this);
	fRunAside([scan, view] {
		{
			std::lock_guard<std::mutex> hold(scan->lock);
			if (scan->abandoned)
				return;
		}
		// Only this worker touches the list until it is done.
		scan->status = AllEventInAlert(&scan->alarms, false, true, &scan->events,
			scan->ringFrom);
		scan->oops = OopsEvents();
		// Before the window thread takes the result: trimming holds the allocator, and the
		// window thread would wait for it.
		layer::ReturnFreeMemory();
		bool abandoned;
		{
			std::lock_guard<std::mutex> hold(scan->lock);
			scan->done = true;
			abandoned = scan->abandoned;
		}
		// Undelivered (a full queue), the next pulse takes it: a lost result would stop
		// every rescan after it.
		if (!abandoned && view.SendMessage(kMsgScanRead) != B_OK) {
			std::lock_guard<std::mutex> hold(scan->lock);
			scan->undelivered = true;
		}
	});
}

void DeskbarEventView::_ApplyAsideScan()
{
	std::shared_ptr<AsideScan> scan = fAside;
	if (scan == nullptr)
		return;
	{
		std::lock_guard<std::mutex> hold(scan->lock);
		if (!scan->done)
			return;
	}
	fAside.reset();
	if (scan->epoch == fScanEpoch) {
		if (scan->status == B_OK) {
			// The countdown's tiles point at the records about to go.
			CloseToolWindows(true, false);
			EmptyEventList(fAlerts.get());
			for (int32 i = 0; i < scan->alarms.CountItems(); i++)
				fAlerts->AddItem(scan->alarms.ItemAt(i));
			scan->alarms.MakeEmpty();
			fEventCount = scan->events;
		}
		_TakeStatus(scan->status, scan->oops);
		if (fReading) {
			fReading = false;
			_ShowReading();
		}
		fDaySecs = CurrentDaySecond();
		_CarryOver();
		fRescans++;
		Invalidate();
	} else {
		diag_printf("dpv rescan read for another day or clock: dropped\n");
	}
	if (fRescanAgain)
		_Rescan();
}

void DeskbarEventView::_CarryOver()
{
	const time_t now = real_time_clock();
	for (int32 i = fAlerts->CountItems() - 1; i >= 0; i--) {
		auto* alarm = static_cast<EvCLink*>(fAlerts->ItemAt(i));
		if (alarm == nullptr || !_HasRung(alarm))
			continue;
		// Listed only to ring late, which it did.
		if (alarm->fAlarmAt < now)
			delete static_cast<EvCLink*>(fAlerts->RemoveItem(i));
		else
			alarm->execSec -= kRungMark;
	}
}

bool DeskbarEventView::_HasRung(const EvCLink* alarm) const
{
	if (fRung.empty())
		return false;
	std::string path = AlarmPath(alarm);
	return std::any_of(fRung.begin(), fRung.end(), [&](const Rung& ring) {
		return ring.at == alarm->fAlarmAt && ring.path == path;
	});
}

void DeskbarEventView::_RingDue(time_t now)
{
	EvCLink* due = nullptr;
	for (int32 i = 0; i < fAlerts->CountItems(); i++) {
		auto* alarm = static_cast<EvCLink*>(fAlerts->ItemAt(i));
		if (alarm == nullptr || alarm->fAlarmAt < fRingFrom || alarm->fAlarmAt > now
			|| (due != nullptr && alarm->fAlarmAt >= due->fAlarmAt) || _HasRung(alarm))
			continue;
		due = alarm;
	}
	if (due == nullptr)
		return;
	BPath path;
	bool found = due->ent != nullptr && due->ent->GetPath(&path) == B_OK;
	if (found)
		OpenInFileManager(path.Path(), kAlarmTrackerPath);
	fRung.push_back({found ? std::string(path.Path()) : std::string(), due->fAlarmAt});
	due->execSec -= kRungMark;
	if (fWatchPrefs->fUseSound)
		system_beep(kAlarmBeepEvent);
	if (found) {
		NotifyAlarm(path.Path(), due->naTime);
		BNode event(path.Path());
		AdvanceRuleAlarm(&event, due->fAlarmAt);
	}
	fScanTicks = 120;
}

void DeskbarEventView::_FollowChanges()
{
	int64 stamp = layer::IndexChangeStamp();
	bool moved = stamp != fChangeStamp;
	fChangeStamp = stamp;
	if (moved && fChangePulses == 0)
		fChangedAfter = fStampQuietAt;
	if (moved)
		fChangePulses++;
	else if (fChangePulses == 0)
		fStampQuietAt = real_time_clock();
	if (fChangePulses == 0 || (moved && fChangePulses < 2))
		return;
	// A new list would bring back an alarm that rang a moment ago, and it would ring again.
	for (int32 i = 0; i < fAlerts->CountItems(); i++) {
		auto* alarm = static_cast<EvCLink*>(fAlerts->ItemAt(i));
		if (alarm != nullptr && uint32(fDaySecs - (alarm->execSec + kRungMark)) < kRingWindow)
			return;
	}
	diag_printf("dpv events changed: rescan\n");
	CloseToolWindows(true, true);
	// An event saved just before its alarm, or within the minute after it, was not known
	// when the alarm came: it rings late. A minute back only, where what rang is still
	// known, and never before a start or a wake-up.
	fRingFrom = std::max(std::min(fRingFrom, fChangedAfter - kLateRingFor),
		std::max(fRingFloor, fRingFrom - kLateRingFor));
	_Rescan();
}

bool DeskbarEventView::_Resynchronise()
{
	int64 drift = int64(CurrentDaySecond()) - int64(fDaySecs);
	// Around midnight the counter may stand at 86400 while the clock shows 0.
	drift = ((drift % kDaySeconds) + kDaySeconds + kDaySeconds / 2) % kDaySeconds
		- kDaySeconds / 2;
	if (drift >= -kMaxDrift && drift <= kMaxDrift)
		return false;
	diag_printf("dpv clock moved by %lld s: rescan\n", static_cast<long long>(drift));
	CloseToolWindows(true, true);
	fScanTicks = 0;
	fDaySecs = CurrentDaySecond();
	fScanEpoch++;
	_Rescan();
	return true;
}

void DeskbarEventView::Pulse()
{
	fDaySecs++;
	fScanTicks++;
	if (fAside != nullptr) {
		bool undelivered;
		{
			std::lock_guard<std::mutex> hold(fAside->lock);
			undelivered = fAside->undelivered;
		}
		if (undelivered)
			_ApplyAsideScan();
	}
	const time_t now = real_time_clock();
	// Asleep (or the clock set back): what passed meanwhile shows as missed.
	if (now - fLastPulse > kLateRingFor || now < fLastPulse) {
		fRingFrom = std::max(fRingFrom, now);
		fRingFloor = fRingFrom;
	}
	fLastPulse = now;
	if (_Resynchronise())
		return;

	_RingDue(now);
	// While a rescan reads aside its list starts from the moment it began reading.
	if (fAside == nullptr) {
		time_t next = now + 1;
		for (int32 i = 0; i < fAlerts->CountItems(); i++) {
			auto* alarm = static_cast<EvCLink*>(fAlerts->ItemAt(i));
			if (alarm != nullptr && alarm->fAlarmAt >= fRingFrom && alarm->fAlarmAt < next
				&& !_HasRung(alarm))
				next = alarm->fAlarmAt;
		}
		fRingFrom = std::max(fRingFrom, next);
	}
	// Kept a while: a rescan after a change looks back to the change for alarms to ring.
	std::erase_if(fRung, [this](const Rung& ring) { return ring.at < fRingFrom - kLateRingFor; });

	_FollowChanges();
	if (fScanTicks > 149) {
		CloseToolWindows(true, true);
		fScanTicks = 0;
		_Rescan();
	}
	if (fDaySecs >= kDaySeconds) {
		CloseToolWindows(true, true);
		fDaySecs = 0;
		fScanEpoch++;
		_Rescan();
	}
}

void DeskbarEventView::CloseToolWindows(bool closeNext, bool closeInfo)
{
	if (closeNext && LockedTool(fNextLink, fNextWin) != nullptr) {
		fWatchPrefs->fNextERect = fNextWin->Frame();
		fWatchPrefs->PutRect("nextE_window_rect", &fWatchPrefs->fNextERect);
		fNextWin->Quit();
		fNextWin = nullptr;
	}
	if (closeInfo && LockedTool(fInfoLink, fInfoWin) != nullptr) {
		fInfoWin->Quit();
		fInfoWin = nullptr;
	}
	// A window that closed itself is gone; forget it.
	if (!fNextLink.IsValid())
		fNextWin = nullptr;
	if (!fInfoLink.IsValid())
		fInfoWin = nullptr;
}

BWindow* DeskbarEventView::LockedTool(const BMessenger& link, BWindow* window)
{
	if (window == nullptr || !link.LockTarget())
		return nullptr;
	return window;
}

void DeskbarEventView::WorkspaceSett(int32 n)
{
	if (fWorkspaceMenu == nullptr)
		return;
	for (int32 i = 0; i < fWorkspaceMenu->CountItems(); i++)
		fWorkspaceMenu->ItemAt(i)->SetMarked(false);
	SGWorkspace(n, true);
	if (n >= 1 && n <= 9 && n < fWorkspaceMenu->CountItems())
		fWorkspaceMenu->ItemAt(n)->SetMarked(true);
	else
		fCurrentItem->SetMarked(true);
}

void DeskbarEventView::StartViaBootscript(BMessage* message)
{
	if (fBootItem == nullptr)
		return;
	// A script that could not be read or written keeps the item as it was; the user was told.
	status_t status = B_OK;
	if (message->what == kMsgBootScriptOff) {
		FixInUserBootscript(false, false, false, &status);
		if (status == B_OK)
			fBootItem->Message()->what = kMsgBootScriptOn;
	} else if (message->what == kMsgBootScriptOn) {
		// Without the block there is no line to switch on: add it first. A missing script is
		// only created (with its header) by the first call; the second adds the block to it.
		if (BootScriptText().find(kBootMarker) == std::string::npos
			&& !FixInUserBootscript(true, false, false, &status) && status == B_OK)
			FixInUserBootscript(true, false, false, &status);
		if (status == B_OK)
			FixInUserBootscript(false, true, false, &status);
		if (status == B_OK)
			fBootItem->Message()->what = kMsgBootScriptOff;
	}
	fBootItem->SetMarked(BootLaunchActive());
}

void DeskbarEventView::Remove()
{
	CloseToolWindows(true, true);
	BDeskbar deskbar;
	if (LockedTool(fToolLink, fToolWin) != nullptr)
		fToolWin->Quit();
	fToolWin = nullptr;
	if (fWatchPrefs != nullptr)
		fWatchPrefs->PutShutDowmTime(int32(real_time_clock()));
	else
		AnyAlert("REMOVE Downtime UNSET!", "ok");
	status_t status = deskbar.RemoveItem(kWatcherItemName);
	if (status != B_OK) {
		diag_printf("Err: Remove(): ");
		(new BAlert("Info", "Deskbar-ERR: RemoveItem(): ", "OK"))->Go(nullptr);
	}
	if (deskbar.HasItem(kWatcherItemName)) {
		diag_printf("ERR: hat schon ein 'EventLView'\n");
		(new BAlert("", " Hat immernoch ein 'DeskEventLView", "OK"))->Go(nullptr);
	}
}

void DeskbarEventView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgNewEvent:
			OpenForNewEvent();
			break;
		case kMsgQuery1:
		case kMsgQuery2:
		case kMsgQuery3:
		case kMsgQuery4:
		case kMsgQuery5:
		case kMsgQuery6:
			OpenQuery(kQueryActive + int(message->what - kMsgQuery1), nullptr);
			break;
		case kMsgRunner:
			break;
		case kMsgScanRead:
			_ApplyAsideScan();
			break;
		case kMsgCountdown:
			CloseToolWindows(true, false);
			next24rect = fWatchPrefs->fNextERect;
			fNextWin = ShowNextWindow(fAlerts.get(), fDaySecs);
			fNextLink = BMessenger(fNextWin);
			fScanTicks = 130;
			break;
		case kMsgRescan:
			CloseToolWindows(true, true);
			_Rescan();
			fScanTicks = 145;
			break;
		case kMsgAbout:
			CloseToolWindows(false, true);
			fInfoWin = ShowAboutWindow(1);
			fInfoLink = BMessenger(fInfoWin);
			break;
		case kMsgNoise:
			fWatchPrefs->fUseSound = !fWatchPrefs->fUseSound;
			if (fNoiseItem != nullptr)
				fNoiseItem->SetMarked(fWatchPrefs->fUseSound);
			break;
		case kMsgToolWindow:
			if (LockedTool(fToolLink, fToolWin) != nullptr) {
				fToolWin->Activate();
				fToolWin->UpdateViewData(nullptr);
				fToolWin->Unlock();
			} else {
				fToolWin = new EventXWindow(BRect(55, 50, 400, 130), new BMessenger(this),
					nullptr);
				fToolLink = BMessenger(fToolWin);
			}
			break;
		case kMsgWindowByBegin:
		case kMsgToolClosed:
			fToolWin = nullptr;
			fWatchPrefs->LoadPrefs();
			break;
		case kMsgRemove:
			Remove();
			break;
		case 'wsp1':
		case 'wsp2':
		case 'wsp3':
		case 'wsp4':
		case 'wsp5':
		case 'wsp6':
		case 'wsp7':
		case 'wsp8':
		case 'wsp9':
			WorkspaceSett(int32(message->what - kMsgWorkspace1) + 1);
			break;
		case kMsgWorkspaceCurrent:
			WorkspaceSett(-1);
			break;
		case kMsgBootScript:
		case kMsgBootScriptOn:
		case kMsgBootScriptOff:
			StartViaBootscript(message);
			break;
		case kMsgRfid:
			(new BAlert("Info", "RFID\n..incoming Message", "Tesvar"))->Go(nullptr);
			break;
		case kLanguageChosen:
			if (fLangMenu != nullptr) {
				fLangMenu->ClearList();
				fLangMenu->MirrorThisList(eLabel);
				fLangMenu->MirrorDbStrList(kWatcherTexts);
				fLangMenu->SetLangFile(message);
			}
			LanguageChanged();
			break;
		case kMsgLanguageBroadcast:
			LanguageChanged();
			break;
		default:
			EventLView::MessageReceived(message);
	}
}
