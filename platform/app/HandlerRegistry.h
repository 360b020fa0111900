#ifndef ORV_APP_HANDLER_REGISTRY_H
#define ORV_APP_HANDLER_REGISTRY_H

#include "SupportDefs.h"

class BHandler;

namespace layer {

// Handler tokens of the process and the looper each handler belongs to, so that a messenger
// can check its target without touching a handler that may have gone.
class HandlerRegistry {
public:
	static int32 Add(BHandler* handler);
	static void Remove(int32 token);
	static void SetLooperPort(int32 token, int32 port);
	// 0 when the token names no handler or one outside any looper.
	static int32 LooperPort(int32 token);
	// The handler, only when it belongs to the looper `port`.
	static BHandler* Find(int32 token, int32 port);
};

}  // namespace layer

#endif
