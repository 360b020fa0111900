#include "AnyAlert.h"

#include "Diagnostics.h"

// Until the interface layer offers alert windows the box's text goes to the diagnostics.
void AnyAlert(const char* text, const char* button)
{
	diag_printf("OrvaneInfo: %s [%s]\n", text != nullptr ? text : "",
		button != nullptr ? button : "");
}
