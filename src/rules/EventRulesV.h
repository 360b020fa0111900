#ifndef EVENT_RULES_V_H
#define EVENT_RULES_V_H

#include "TEventRuleView.h"

#endif
