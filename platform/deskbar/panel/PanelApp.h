#ifndef ORV_PANEL_APP_H
#define ORV_PANEL_APP_H

#include <memory>

#include "Application.h"

class PanelWindow;

// The panel program: answers BDeskbar's requests and keeps the bar window.
class PanelApp : public BApplication {
public:
	PanelApp();

	void MessageReceived(BMessage* message) override;

private:
	void _Answer(BMessage* request);
	static void _AdvanceClock(PanelWindow* window, std::unique_ptr<BMessage> request);

	PanelWindow* fWindow;
};

#endif
