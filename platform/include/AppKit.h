#ifndef _APP_KIT_H
#define _APP_KIT_H

#include "AppDefs.h"
#include "Application.h"
#include "Archivable.h"
#include "Clipboard.h"
#include "Handler.h"
#include "Invoker.h"
#include "Looper.h"
#include "MessageFilter.h"
#include "MessageRunner.h"
#include "Messenger.h"
#include "Roster.h"

#endif
