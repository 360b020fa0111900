#ifndef ANY_ALERT_H
#define ANY_ALERT_H

// A one-button information box titled "OrvaneInfo" that does not wait for the user.
void AnyAlert(const char* text, const char* button);

#endif
