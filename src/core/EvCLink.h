#ifndef EV_C_LINK_H
#define EV_C_LINK_H

#include <atomic>
#include <memory>
#include <string>

#include "EntryRef.h"
#include "Rect.h"
#include "SupportDefs.h"

class BEntry;
class Datum;
class BView;

// The in-memory record of one event, as the scans, the next-events window and the overview
// pass it around in lists of pointers. Whoever empties such a list deletes the records.
class EvCLink {
public:
	EvCLink();
	EvCLink(const char* path, int rDays, unsigned long execSec, long ev_type, long efX);
	~EvCLink();

	EvCLink(const EvCLink&) = delete;
	EvCLink& operator=(const EvCLink&) = delete;

	// att_value from the day raster: day d (character d + 7) weighs 2^(31 - d).
	void SetAttentionValue();
	void PrintToStream() const;

	// Adds this record's tile "any" to `parent`, across its width: small tiles 16 high at
	// row × 19, big ones 25.5 high at row × 28.5; next-window tiles (ru_grp above 6) inset
	// 10 left and right and 5 lower.
	void AddAsChildView(BView* parent, long index, int d_anz, bool big);

	// The overview's month step: rebuilds the day raster and ev_visib for the month of
	// `shown` by the record's rule group (built with the overview).
	void PokeDays(const Datum* shown);

	// A local calendar day, as the overview's month step compares them.
	struct LocalDay {
		int32 year = 0;
		int32 month = 0;
		int32 day = 0;
		int32 yday = 0;
	};

	std::unique_ptr<BEntry> ent;
	std::unique_ptr<entry_ref> entr;
	int rDays;
	uint32 execSec;
	int32 ev_type;
	int32 ru_grp;
	int32 ev_visib;
	time_t sTime;
	time_t eTime;
	time_t naTime;
	time_t efX;
	// The instant the alarm rings at (0: not known), as the watcher compares it.
	time_t fAlarmAt = 0;
	uint32 att_value;
	int weekday_at;
	std::string ru_str;
	std::string loc_str;
	char altext[8];
	char m_raster[50];
	char* mbeginn;
	BRect mrect;
	// sTime, eTime and naTime as local days, remade when one of them changes: the month
	// step runs for every record at every step.
	LocalDay fStartDay;
	LocalDay fEndDay;
	LocalDay fNextDay;
	time_t fDaysOf[3] = {-1, -1, -1};

	static std::atomic<int32> evCounter;
};

// The letters of the rule groups, indexed by ru_grp.
extern const char* const kRuleGroupLetters;  // "ymwds-.!>"

#endif
