#ifndef _LAYER_TESTING_H
#define _LAYER_TESTING_H

#include <functional>

#include "SupportDefs.h"

// Controls for tests and benchmarks. Programs never call these.
//
// Environment, read by every process of the layer (children inherit it):
//   BOOT_ROOT=<host folder>       the whole /boot namespace lives below this folder
//   ORVANE_CLOCK=<epoch seconds>  the clock starts fixed at this moment and moves only when told
//   TZ=<zone>                     the time zone, as the C library reads it
//   ORVANE_DEBUG=1                diagnostics go to standard error
//   ORVANE_FAULT=<names>          faults in the storage layer (see SetFault)
namespace layer {

// Fixes the clock at `now` (seconds since the epoch); it moves only by Advance/Set.
void SetFixedClock(time_t now);
// Moves a fixed clock on by `microseconds`.
void AdvanceClock(bigtime_t microseconds);
// Back to the host's clock.
void ClearFixedClock();
bool ClockIsFixed();

// Sets TZ and tells the C library.
void SetTimeZone(const char* tz);

// Points the /boot namespace at a host folder (sets BOOT_ROOT); nullptr restores the default mapping.
void SetBootRoot(const char* hostFolder);

// Layer parts that cache per-process state keyed on the boot root or the clock register a
// hook here; the test harness calls them between tests.
void AddResetHook(void (*hook)());
void RunResetHooks();

// Attribute writes and removals this process made through the layer, for benchmarks.
uint64 AttributeChangeCount();
// Write transactions this process committed to the index, for benchmarks.
uint64 IndexCommitCount();

// How long after a file's change time the index trusts what it reads from the file (its
// change stamp); negative: the file system's clock tick, as measured. 0 trusts at once,
// which a change in the same tick can fool: only for tests that move past the tick.
void SetIndexStampMargin(int64 nanoseconds);

// Called inside the making of new indexes, with the index held, once for each slice of the
// files it reads: tests act there while a creation runs. An empty function ends it.
void SetIndexCreationHook(std::function<void()> hook);

// A fault for tests: after `allowed` more attribute writes and removals of this process,
// every further one fails with `error` and changes nothing; a negative `allowed` ends it.
void FailAttributeChanges(int64 allowed, status_t error);

// Faults in the storage layer's host calls, as ORVANE_FAULT names them (nullptr or "" for
// none): crash points inside an attribute write and a full disk.
void SetFault(const char* spec);

// The most bytes (with the type code) one value may hold in the host file system's own
// attribute space, as a disk file system has it; larger values take the layer's store for
// them on any host (tmpfs takes them whole). 0: the host's own limit. This process and the
// children it forks only.
void SetHostAttributeLimit(size_t bytes);

}  // namespace layer

#endif
