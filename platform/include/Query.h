#ifndef _QUERY_H
#define _QUERY_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EntryRef.h"
#include "SupportDefs.h"

class BEntry;
class BString;
class BVolume;
class BQuery;

namespace layer {
struct QueryMatch;
status_t FetchMatches(BQuery* query, const std::vector<std::string>& attributes,
	std::vector<QueryMatch>* matches);
status_t FetchMatches(BQuery* query, const std::vector<std::string>& attributes,
	const std::function<void(const QueryMatch& match)>& each);
}

// A one-shot query of a volume. The predicate language: comparisons attribute op value with
// = == != < > <= >=, joined by && || ! and parentheses; values quoted ('..' or "..") or not;
// for strings = and != take the wildcards * ? and [..] classes ("attr=*": has the attribute).
// Results come from the volume's index, checked against each file's own attributes unless the
// index vouches for the file: then one look at its change time does.
class BQuery {
public:
	BQuery();
	virtual ~BQuery();

	status_t Clear();

	status_t SetVolume(const BVolume* volume);
	status_t SetPredicate(const char* expression);
	size_t PredicateLength();
	status_t GetPredicate(char* buffer, size_t length);
	status_t GetPredicate(BString* predicate);
	dev_t TargetDevice() const;
	bool IsLive() const;

	// B_NO_INIT without volume or predicate, B_BAD_VALUE for a malformed predicate,
	// B_NOT_ALLOWED when already fetched.
	status_t Fetch();

	// B_ENTRY_NOT_FOUND after the last match.
	status_t GetNextEntry(BEntry* entry, bool traverse = false);
	status_t GetNextRef(entry_ref* ref);
	status_t Rewind();
	int32 CountEntries();

private:
	BQuery(const BQuery&) = delete;
	BQuery& operator=(const BQuery&) = delete;

	friend status_t layer::FetchMatches(BQuery* query,
		const std::vector<std::string>& attributes, std::vector<layer::QueryMatch>* matches);
	friend status_t layer::FetchMatches(BQuery* query,
		const std::vector<std::string>& attributes,
		const std::function<void(const layer::QueryMatch& match)>& each);

	struct Results;
	status_t NextPath(std::string* path);
	status_t FetchWith(const std::vector<std::string>& attributes);

	std::string fPredicate;
	bool fHasPredicate;
	dev_t fDevice;
	std::unique_ptr<Results> fResults;
};

#endif
