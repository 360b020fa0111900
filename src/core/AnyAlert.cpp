#include "AnyAlert.h"

#include "Alert.h"
#include "Diagnostics.h"

void AnyAlert(const char* text, const char* button)
{
	if (text == nullptr)
		text = "";
	if (button == nullptr || button[0] == '\0')
		button = " Ok ";
	diag_printf("OrvaneInfo: %s [%s]\n", text, button);
	auto* alert = new BAlert("OrvaneInfo", text, button, nullptr, nullptr, B_WIDTH_AS_USUAL,
		B_INFO_ALERT);
	// Not modal: the caller's other windows stay usable while the box is open.
	alert->SetFeel(B_NORMAL_WINDOW_FEEL);
	alert->Go(nullptr);
}
