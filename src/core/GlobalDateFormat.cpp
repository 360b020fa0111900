#include "GlobalDateFormat.h"

// Stand-in until the storage layer lands.
long GetGlobalDateFormat()
{
	return 0;
}
