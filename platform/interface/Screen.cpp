/*
 * Describes one 32-bit main screen, whichever screen or window is asked for; only its frame comes
 * from the host display.
 */
#include "Screen.h"

#include "HostDisplay.h"

BScreen::BScreen(screen_id) {}

BScreen::BScreen(BWindow*) {}

bool BScreen::IsValid()
{
	return true;
}

status_t BScreen::SetToNext()
{
	return B_ERROR;
}

color_space BScreen::ColorSpace()
{
	return B_RGB32;
}

BRect BScreen::Frame()
{
	return layer::HostDisplay::Get()->ScreenFrame();
}

screen_id BScreen::ID()
{
	return B_MAIN_SCREEN_ID;
}
