#ifndef _LAYER_CLOCK_HOOKS_H
#define _LAYER_CLOCK_HOOKS_H

// For the layer's own waits (timers, pulses): a fixed clock moves only when told, so a
// thread waiting for a moment on it is told instead of looking at the clock again and again.
// Only the layer uses this.
namespace layer {

typedef void (*ClockHook)(void* data);

// Called, on the thread that moved it, each time a fixed clock is set, moved or cleared. A
// hook may take its own locks but must not move the clock.
void AddClockHook(ClockHook hook, void* data);
// Once it returns, the hook is not running and is not called again.
void RemoveClockHook(ClockHook hook, void* data);

}  // namespace layer

#endif
