#include <memory>

#include "Diagnostics.h"
#include "EventApp.h"
#include "Roster.h"

// Orvane runs once; a second start hands its files and arguments to the running one.
const uint32 layer::kApplicationFlags = B_SINGLE_LAUNCH;

int main()
{
	diag_printf("\n\n ---  have fun with Orvane (%d)\n", 942);
	auto app = std::make_unique<TEventApp>();
	app->Run();
	app.reset();
	return 0;
}
