#ifndef ORV_ZT_SIM_LOCALE_H
#define ORV_ZT_SIM_LOCALE_H

// The localisation engine in one include: the label table, the label catalogue with its
// language files and the shared language setting.
#include "DbBString.h"
#include "DictionariesFolder.h"
#include "LabelTable.h"
#include "LocaleSettings.h"
#include "ZTLabel.h"

#endif
