#include <memory>

#include "EventX_App.h"

// Tesvar: the watcher. Takes no arguments.
int main()
{
	auto app = std::make_unique<EventX_App>();
	app->Run();
	app.reset();
	return 0;
}
