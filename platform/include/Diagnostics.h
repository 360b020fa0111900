#ifndef _DIAGNOSTICS_H
#define _DIAGNOSTICS_H

// The system's diagnostic lines. Silent unless ORVANE_DEBUG is set, so the programs'
// real output stays clean.
void diag_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool diag_enabled();

#endif
