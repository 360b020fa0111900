#ifndef MINI_DATE_H
#define MINI_DATE_H

// The date picker in one include: its window, content view and cells.
#include "TDStringView.h"
#include "TDView.h"
#include "TDWindow.h"

#endif
