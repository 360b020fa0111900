#include <cstring>

#include "Deskbar.h"
#include "PanelApp.h"

// The panel: hosts the replicants that programs hand it through BDeskbar.
//   Deskbar             runs the panel (a second start leaves the running one)
//   Deskbar --running      exits with 0 when a panel runs and answers, 1 otherwise
//   Deskbar --has <name>   exits with 0 when the running panel holds the replicant <name>
int main(int argc, char** argv)
{
	if (argc == 2 && strcmp(argv[1], "--running") == 0)
		return BDeskbar().IsRunning() ? 0 : 1;
	if (argc == 3 && strcmp(argv[1], "--has") == 0)
		return BDeskbar().HasItem(argv[2]) ? 0 : 1;
	PanelApp app;
	app.Run();
	return 0;
}
