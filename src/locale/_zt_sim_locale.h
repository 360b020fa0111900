#ifndef ORV_ZT_SIM_LOCALE_H
#define ORV_ZT_SIM_LOCALE_H

// The localisation engine in one include: the label table and the label catalogue.
#include "LabelTable.h"

#endif
