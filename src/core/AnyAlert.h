#ifndef ANY_ALERT_H
#define ANY_ALERT_H

// A one-button information box titled "OrvaneInfo". It returns at once; the box closes
// itself when its button is pressed.
void AnyAlert(const char* text, const char* button);

#endif
