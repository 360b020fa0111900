/*
 * Builds, counts and prints the in-memory event records and turns a record into a tile of a view.
 * A record starts with a neutral day raster; once its users have marked days in it with '1',
 * SetAttentionValue folds the marks into one number, which does not follow later changes by
 * itself.
 */
#include "EvCLink.h"

#include <cstring>

#include "Diagnostics.h"
#include "Entry.h"
#include "TerminView.h"

std::atomic<int32> EvCLink::evCounter{0};
const char* const kRuleGroupLetters = "ymwds-.!>";

namespace {

// '-' for the week head (0..6), '0' for the month's days (7..36), '-' past them.
void FillRaster(char raster[50])
{
	memset(raster, '-', 49);
	memset(raster + 7, '0', 30);
	raster[49] = '\0';
}

}  // namespace

// Fields the constructors leave to their users (the overview sets them for its records)
// start at neutral values: group 5 ("-", no rule) and no times.
EvCLink::EvCLink()
	: rDays(0), execSec(0), ev_type(0), ru_grp(5), ev_visib(0), sTime(0), eTime(0),
	  naTime(0), efX(0), att_value(0), weekday_at(0), altext{}, mbeginn(m_raster + 37),
	  mrect(0, 0, -1, -1)
{
	FillRaster(m_raster);
	evCounter++;
}

// Delegating to the plain constructor fills the raster and counts the record exactly once,
// matching the single decrement in the destructor.
EvCLink::EvCLink(const char* path, int days, unsigned long secs, long type, long fifth)
	: EvCLink()
{
	rDays = days;
	execSec = uint32(secs);
	ev_type = int32(type);
	efX = time_t(fifth);
	if (path != nullptr) {
		ent = std::make_unique<BEntry>(path);
		entr = std::make_unique<entry_ref>();
		if (ent->GetRef(entr.get()) != B_OK)
			entr->SetPath(path);
	}
}

EvCLink::~EvCLink()
{
	rDays = -1;
	evCounter--;
}

void EvCLink::SetAttentionValue()
{
	uint32 value = 0;
	for (int index = 7; index <= 37; index++) {
		// A mark at index 10, day 3, adds 2^28; index 37 adds 2, so bit 0 stays clear.
		if (m_raster[index] == '1')
			value += uint32(1) << (38 - index);
	}
	att_value = value;
}

void EvCLink::PrintToStream() const
{
	char group = '?';
	if (ru_grp >= 0 && ru_grp < int32(strlen(kRuleGroupLetters)))
		group = kRuleGroupLetters[ru_grp];
	diag_printf("%s att %u vis %d [%c] %s %s\n", m_raster, att_value, int(ev_visib), group,
		entr != nullptr && entr->name != nullptr ? entr->name : "-", loc_str.c_str());
}

void EvCLink::AddAsChildView(BView* parent, long index, int days, bool big)
{
	if (parent == nullptr)
		return;
	const float width = parent->Bounds().Width();
	// Row 2 gives a small tile from 38 to 54 or a big one from 57 to 82.5, with 3 left free
	// between neighbours.
	const float top = big ? float(index) * 28.5f : float(index) * 19.0f;
	BRect frame(0, top, width, top + (big ? 25.5f : 16.0f));
	if (ru_grp > 6) {
		frame.left += 10;
		frame.right -= 10;
		frame.OffsetBy(0, 5);
	}
	parent->AddChild(new TerminView(frame, "any", days, this, big,
		B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW));
}
