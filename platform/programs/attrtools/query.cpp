// query: the files of the boot volume that a predicate finds, one path a line.
#include <cstdio>
#include <cstring>

#include "AttrToolSupport.h"
#include "Entry.h"
#include "Query.h"
#include "Volume.h"
#include "VolumeRoster.h"

// The predicate has to arrive as one argument, so it needs quoting in a shell. Volume and
// predicate are set before Fetch, which runs the query. A query that finds nothing prints nothing
// and still exits with 0.
int main(int argc, char** argv)
{
	if (argc != 2 || strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0) {
		fprintf(stderr, "usage: query <predicate>\n"
			"  for example: query \"((EVENT:Alarm=*)&&(BEOS:TYPE=='text/x-Orvane'))\"\n");
		return 2;
	}
	BVolume volume;
	status_t status = BVolumeRoster().GetBootVolume(&volume);
	if (status != B_OK) {
		attrtools::Fail("query", "boot volume", status);
		return 1;
	}
	BQuery query;
	query.SetVolume(&volume);
	query.SetPredicate(argv[1]);
	status = query.Fetch();
	// B_BAD_VALUE is worded as a malformed predicate; other failures show the predicate with the
	// status text.
	if (status != B_OK) {
		attrtools::Fail("query", status == B_BAD_VALUE
			? std::string("malformed predicate '") + argv[1] + "'" : std::string(argv[1]), status);
		return 1;
	}
	entry_ref ref;
	while (query.GetNextRef(&ref) == B_OK)
		printf("%s\n", ref.Path());
	return 0;
}
