#ifndef ORV_LABEL_TABLE_H
#define ORV_LABEL_TABLE_H

#include "SupportDefs.h"

// The built-in English labels, addressed by number. The indices are fixed: every
// program and every language file relies on them.
constexpr int32 kLabelCount = 180;

// kLabelCount texts followed by a null entry, so the table can be handed over as a
// null-terminated list.
extern const char* const eLabel[kLabelCount + 1];

// The current text of label `nr` in the process-wide catalogue; "-nf-" for an index
// outside the catalogue's label list, and while that list is still empty.
const char* getLabel(int nr);

#endif
