#include "PanelApp.h"

// The panel: hosts the replicants that programs hand it through BDeskbar.
int main()
{
	PanelApp app;
	app.Run();
	return 0;
}
