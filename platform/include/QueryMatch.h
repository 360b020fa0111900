#ifndef _QUERY_MATCH_H
#define _QUERY_MATCH_H

#include <functional>
#include <string>
#include <vector>

#include "Errors.h"
#include "SupportDefs.h"

class BQuery;

namespace layer {

// One attribute of a match as the query judged it: from the volume's index when the index
// vouches for the file (its change stamp equals the file's change time), else from the file.
struct QueryValue {
	// B_OK, B_ENTRY_NOT_FOUND when the file has no such attribute, or why it cannot be read.
	status_t status = B_ENTRY_NOT_FOUND;
	type_code type = 0;
	// Integers (int8 to int64, unsigned, bool, 'TIME' of 4 or 8 bytes) as `integer`, float and
	// double as `real`, strings up to their first zero byte and anything else raw as `text`.
	enum Kind { kText, kInteger, kReal } kind = kText;
	std::string text;
	int64 integer = 0;
	double real = 0;
};

struct QueryMatch {
	std::string path;
	// One per attribute asked for, in the order asked.
	std::vector<QueryValue> values;
};

// Fetches `query` (set up as for BQuery::Fetch) and hands out every match with the values of
// `attributes`, read from the index where it vouches for them. Fetch's status.
status_t FetchMatches(BQuery* query, const std::vector<std::string>& attributes,
	std::vector<QueryMatch>* matches);

// The same, handing each match to `each` as it is found instead of keeping them all, so a
// large result is never held at once. `match` is used again for the next one: copy what you
// keep. Matches come in pieces sorted by path (the index's order between pieces). `each`
// runs while the query holds its view of the index: it must not write through the layer
// (note what to write and write when Fetch returned).
status_t FetchMatches(BQuery* query, const std::vector<std::string>& attributes,
	const std::function<void(const QueryMatch& match)>& each);

}  // namespace layer

#endif
