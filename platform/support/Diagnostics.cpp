/*
 * Prints printf-style messages to stderr when ORVANE_DEBUG is set, non-empty and does not start
 * with '0', as read on the first call.
 */
#include "Diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

bool diag_enabled()
{
	static const bool enabled = [] {
		const char* value = getenv("ORVANE_DEBUG");
		return value != nullptr && *value != '\0' && *value != '0';
	}();
	return enabled;
}

void diag_printf(const char* format, ...)
{
	if (!diag_enabled())
		return;
	va_list args;
	va_start(args, format);
	vfprintf(stderr, format, args);
	va_end(args);
}
