#include "Query.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "AttributeStore.h"
#include "BootNamespace.h"
#include "Diagnostics.h"
#include "Entry.h"
#include "IndexStore.h"
#include "PathNames.h"
#include "Predicate.h"
#include "QueryMatch.h"
#include "String.h"
#include "Volume.h"
#include "Wildcard.h"
#include "fs_info.h"

namespace {

struct Plan {
	bool all = true;
	std::vector<std::string> paths;  // sorted, unique
};

// The files each indexed comparison holds for, by the index (sorted, unique).
using LeafSets = std::map<const Predicate::Node*, std::vector<std::string>>;

size_t CountLeaves(const Predicate::Node& node)
{
	if (node.kind == Predicate::Node::kLeaf)
		return 1;
	return CountLeaves(*node.left) + CountLeaves(*node.right);
}

// For each of the sorted `candidates`, 1 when the sorted `set` has it.
std::vector<char> Membership(const std::vector<std::string>& candidates,
	const std::vector<std::string>& set)
{
	std::vector<char> in(candidates.size(), 0);
	size_t j = 0;
	for (size_t i = 0; i < candidates.size() && j < set.size(); i++) {
		while (j < set.size() && set[j] < candidates[i])
			j++;
		in[i] = j < set.size() && set[j] == candidates[i];
	}
	return in;
}

bool LooksNumeric(const std::string& text)
{
	if (text.empty())
		return false;
	char* end = nullptr;
	strtod(text.c_str(), &end);
	return end != text.c_str() && *end == '\0';
}

status_t PlanLeaf(IndexStore& store, const Predicate::Node& leaf, Plan* plan, LeafSets* leaves)
{
	if (!store.IsIndexed(leaf.attr)) {
		plan->all = true;
		return B_OK;
	}
	std::vector<IndexRow> rows;
	const std::string& literal = leaf.literal;
	std::string prefix = Wildcard::FixedPrefix(leaf.value);
	status_t status;
	// Plain strings are matched exactly by the database already.
	bool exact = leaf.op == Predicate::kEqual && !leaf.pattern && !LooksNumeric(literal);
	if (exact)
		status = store.Rows(leaf.attr, &literal, nullptr, &rows);
	else if (leaf.op == Predicate::kEqual && leaf.pattern && !prefix.empty())
		status = store.Rows(leaf.attr, nullptr, &prefix, &rows);
	else
		status = store.Rows(leaf.attr, nullptr, nullptr, &rows);
	if (status != B_OK)
		return status;
	plan->all = false;
	plan->paths.clear();
	plan->paths.reserve(rows.size());
	for (IndexRow& row : rows) {
		if (exact || Predicate::Holds(leaf, row.value))
			plan->paths.push_back(std::move(row.path));
	}
	if (!std::is_sorted(plan->paths.begin(), plan->paths.end()))
		std::sort(plan->paths.begin(), plan->paths.end());
	plan->paths.erase(std::unique(plan->paths.begin(), plan->paths.end()), plan->paths.end());
	(*leaves)[&leaf] = plan->paths;
	return B_OK;
}

status_t PlanNode(IndexStore& store, const Predicate::Node& node, Plan* plan, LeafSets* leaves)
{
	if (node.kind == Predicate::Node::kLeaf)
		return PlanLeaf(store, node, plan, leaves);
	Plan left;
	status_t status = PlanNode(store, *node.left, &left, leaves);
	if (status != B_OK)
		return status;
	if (node.kind == Predicate::Node::kOr && left.all) {
		*plan = Plan();
		return B_OK;
	}
	Plan right;
	status = PlanNode(store, *node.right, &right, leaves);
	if (status != B_OK)
		return status;
	if (node.kind == Predicate::Node::kAnd) {
		if (left.all || right.all) {
			*plan = left.all ? std::move(right) : std::move(left);
			return B_OK;
		}
		plan->all = false;
		plan->paths.clear();
		std::set_intersection(left.paths.begin(), left.paths.end(), right.paths.begin(),
			right.paths.end(), std::back_inserter(plan->paths));
		return B_OK;
	}
	if (right.all) {
		*plan = Plan();
		return B_OK;
	}
	plan->all = false;
	plan->paths.clear();
	std::set_union(left.paths.begin(), left.paths.end(), right.paths.begin(),
		right.paths.end(), std::back_inserter(plan->paths));
	return B_OK;
}

// The file's own value of an attribute, or of its name, size or modification time.
status_t ReadValue(const std::string& path, const std::string& host, const std::string& attr,
	IndexedValue* value)
{
	if (attr == "name" || attr == "size" || attr == "last_modified") {
		struct stat st;
		if (lstat(host.c_str(), &st) != 0)
			return B_ENTRY_NOT_FOUND;
		if (attr == "name") {
			value->type = B_STRING_TYPE;
			value->kind = IndexedValue::kText;
			value->text = storage::LeafOf(path);
		} else {
			value->type = B_INT64_TYPE;
			value->kind = IndexedValue::kInteger;
			value->integer = attr == "size" ? int64(st.st_size) : int64(st.st_mtime);
		}
		return B_OK;
	}
	type_code type;
	std::string bytes;
	status_t status = AttributeStore::Read(path, host, attr, &type, &bytes);
	if (status != B_OK)
		return status;
	*value = IndexStore::ValueOf(type, bytes);
	return B_OK;
}

}  // namespace

struct BQuery::Results {
	std::unique_ptr<Predicate::Node> root;
	std::vector<std::string> candidates;
	// Filled when a large set of candidates was checked at once: 1 for a match.
	std::vector<char> matched;
	size_t cursor = 0;

	// Every comparison is indexed: a candidate the index vouches for is judged by its rows.
	bool verifiable = false;
	std::vector<int64> stamps;
	std::map<const Predicate::Node*, std::vector<char>> holds;
	// 1 for a candidate judged from the index.
	std::vector<char> verified;
	// 1 for a candidate read from the file whose values the index should take in again.
	std::vector<char> stale;
	// The attributes whose values go out with each match; the index's values of those it
	// indexes, by candidate.
	std::vector<std::string> attributes;
	std::vector<char> attributeIndexed;
	std::vector<std::vector<std::optional<IndexedValue>>> indexedValues;

	bool HoldsFromIndex(const Predicate::Node& node, size_t index) const
	{
		switch (node.kind) {
			case Predicate::Node::kAnd:
				return HoldsFromIndex(*node.left, index) && HoldsFromIndex(*node.right, index);
			case Predicate::Node::kOr:
				return HoldsFromIndex(*node.left, index) || HoldsFromIndex(*node.right, index);
			case Predicate::Node::kLeaf:
				return holds.at(&node)[index] != 0;
		}
		return false;
	}

	// One look at the file's change time when the index vouches for it; else its own values.
	bool Check(size_t index)
	{
		const std::string& path = candidates[index];
		if (!verifiable)
			return Matches(path);
		struct statx st;
		if (statx(AT_FDCWD, layer::HostPath(path).c_str(), AT_SYMLINK_NOFOLLOW, STATX_CTIME,
				&st) != 0)
			return false;
		if ((st.stx_mask & STATX_CTIME) != 0 && stamps[index] >= 0
			&& stamps[index] == IndexStore::StampOf(st.stx_ctime.tv_sec, st.stx_ctime.tv_nsec)) {
			verified[index] = 1;
			return HoldsFromIndex(*root, index);
		}
		if ((st.stx_mask & STATX_CTIME) != 0
			&& IndexStore::Stampable(st.stx_ctime.tv_sec, st.stx_ctime.tv_nsec))
			stale[index] = 1;
		return Matches(path);
	}

	// Files read here the index takes in again, with their stamps, so that the next query
	// need not read them.
	void Restamp(IndexStore& store)
	{
		std::vector<std::string> paths;
		for (size_t i = 0; i < stale.size(); i++) {
			if (stale[i])
				paths.push_back(candidates[i]);
		}
		if (!paths.empty() && store.NoteNodes(paths) != B_OK)
			diag_printf("query: %zu files cannot be read into the index again\n", paths.size());
	}

	// Checking a candidate is one host call or more; many are spread over a few threads.
	void CheckAll()
	{
		size_t count = candidates.size();
		unsigned threads = std::min(12u, std::max(1u, std::thread::hardware_concurrency()));
		// ORVANE_QUERY_THREADS=1 checks on the calling thread only (for measurements).
		if (const char* setting = getenv("ORVANE_QUERY_THREADS"))
			threads = unsigned(std::clamp(atoi(setting), 1, 16));
		if (count < 2048 || threads < 2)
			return;
		matched.assign(count, 0);
		// Handed out in small slices, so a slow disk region does not hold one thread back.
		std::atomic<size_t> next{0};
		auto work = [this, count, &next](unsigned) {
			constexpr size_t kSlice = 64;
			for (size_t begin; (begin = next.fetch_add(kSlice)) < count;) {
				size_t end = std::min(count, begin + kSlice);
				for (size_t i = begin; i < end; i++)
					matched[i] = Check(i) ? 1 : 0;
			}
		};
		std::vector<std::thread> helpers;
		unsigned started = 1;
		try {
			for (; started < threads; started++)
				helpers.emplace_back(work, started);
		} catch (...) {
			// No more threads to be had: this one does the rest.
		}
		work(0);
		for (unsigned part = started; part < threads; part++)
			work(part);
		for (std::thread& helper : helpers)
			helper.join();
	}

	bool Matches(const std::string& path) const
	{
		// Each attribute is read once per file however often the predicate names it.
		std::vector<std::pair<std::string, std::unique_ptr<IndexedValue>>> seen;
		// Mapped once for all of the file's attributes.
		const std::string host = layer::HostPath(path);
		return Predicate::Evaluate(*root, [&](const std::string& attr, IndexedValue* value) {
			for (const auto& [name, known] : seen) {
				if (name == attr) {
					if (!known)
						return false;
					*value = *known;
					return true;
				}
			}
			std::unique_ptr<IndexedValue> read = std::make_unique<IndexedValue>();
			bool found = ReadValue(path, host, attr, read.get()) == B_OK;
			if (found)
				*value = *read;
			seen.emplace_back(attr, found ? std::move(read) : nullptr);
			return found;
		});
	}
};

BQuery::BQuery()
	: fHasPredicate(false), fDevice(-1)
{
}

BQuery::~BQuery()
{
}

status_t BQuery::Clear()
{
	fPredicate.clear();
	fHasPredicate = false;
	fDevice = -1;
	fResults.reset();
	return B_OK;
}

status_t BQuery::SetVolume(const BVolume* volume)
{
	if (volume == nullptr)
		return B_BAD_VALUE;
	if (fResults)
		return B_NOT_ALLOWED;
	if (volume->InitCheck() != B_OK) {
		fDevice = -1;
		return B_BAD_VALUE;
	}
	fDevice = volume->Device();
	return B_OK;
}

status_t BQuery::SetPredicate(const char* expression)
{
	if (expression == nullptr)
		return B_BAD_VALUE;
	if (fResults)
		return B_NOT_ALLOWED;
	fPredicate = expression;
	fHasPredicate = true;
	return B_OK;
}

size_t BQuery::PredicateLength()
{
	return fHasPredicate ? fPredicate.size() + 1 : 0;
}

status_t BQuery::GetPredicate(char* buffer, size_t length)
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	if (!fHasPredicate)
		return B_NO_INIT;
	if (length < fPredicate.size() + 1)
		return B_BAD_VALUE;
	memcpy(buffer, fPredicate.c_str(), fPredicate.size() + 1);
	return B_OK;
}

status_t BQuery::GetPredicate(BString* predicate)
{
	if (predicate == nullptr)
		return B_BAD_VALUE;
	if (!fHasPredicate)
		return B_NO_INIT;
	predicate->SetTo(fPredicate.c_str());
	return B_OK;
}

dev_t BQuery::TargetDevice() const
{
	return fDevice;
}

bool BQuery::IsLive() const
{
	return false;
}

status_t BQuery::Fetch()
{
	return FetchWith(std::vector<std::string>());
}

status_t BQuery::FetchWith(const std::vector<std::string>& attributes)
{
	if (fResults)
		return B_NOT_ALLOWED;
	if (!fHasPredicate || status_t(fDevice) < 0)
		return B_NO_INIT;
	auto results = std::make_unique<Results>();
	if (Predicate::Parse(fPredicate, &results->root) != B_OK)
		return B_BAD_VALUE;
	if (fDevice != dev_for_path("/boot"))
		return B_UNSUPPORTED;
	results->attributes = attributes;
	Plan plan;
	LeafSets leaves;
	std::vector<std::vector<IndexRow>> attributeRows;
	std::shared_ptr<IndexStore> store;
	for (int attempt = 0;; attempt++) {
		status_t status = B_OK;
		store = IndexStore::Boot(&status);
		if (!store)
			return status;
		// Files that writes left unfinished are read into the index before it answers.
		store->Recover();
		// Candidates, stamps and values from one view of the index, so that a stamp never
		// vouches for rows older than itself.
		status = store->Snapshot([&]() -> status_t {
			plan = Plan();
			leaves.clear();
			status_t result = PlanNode(*store, *results->root, &plan, &leaves);
			if (result == B_OK && plan.all) {
				// No indexed attribute narrows it: every file the volume knows is a candidate.
				result = store->AllPaths(&plan.paths);
				std::sort(plan.paths.begin(), plan.paths.end());
			}
			results->verifiable = result == B_OK && !plan.all
				&& leaves.size() == CountLeaves(*results->root);
			if (result == B_OK && results->verifiable)
				result = store->Stamps(plan.paths, &results->stamps);
			results->attributeIndexed.assign(attributes.size(), 0);
			attributeRows.assign(attributes.size(), std::vector<IndexRow>());
			for (size_t a = 0; a < attributes.size() && result == B_OK; a++) {
				if (!store->IsIndexed(attributes[a]))
					continue;
				results->attributeIndexed[a] = 1;
				result = store->Rows(attributes[a], nullptr, nullptr, &attributeRows[a]);
			}
			return result;
		});
		// Found damaged on the way: opened again, which repairs it, and asked once more.
		if (status == B_BAD_DATA && attempt == 0)
			continue;
		if (status != B_OK)
			return status;
		break;
	}
	results->candidates = std::move(plan.paths);
	const std::vector<std::string>& candidates = results->candidates;
	if (results->verifiable) {
		for (auto& [leaf, paths] : leaves)
			results->holds[leaf] = Membership(candidates, paths);
		results->verified.assign(candidates.size(), 0);
		results->stale.assign(candidates.size(), 0);
	}
	leaves.clear();
	results->indexedValues.resize(attributes.size());
	for (size_t a = 0; a < attributes.size(); a++) {
		if (!results->attributeIndexed[a])
			continue;
		std::vector<IndexRow>& rows = attributeRows[a];
		std::sort(rows.begin(), rows.end(),
			[](const IndexRow& x, const IndexRow& y) { return x.path < y.path; });
		std::vector<std::optional<IndexedValue>>& values = results->indexedValues[a];
		values.resize(candidates.size());
		size_t j = 0;
		for (size_t i = 0; i < candidates.size() && j < rows.size(); i++) {
			while (j < rows.size() && rows[j].path < candidates[i])
				j++;
			if (j < rows.size() && rows[j].path == candidates[i])
				values[i] = std::move(rows[j].value);
		}
		rows = std::vector<IndexRow>();
	}
	results->CheckAll();
	if (results->matched.empty()) {
		results->matched.resize(candidates.size());
		for (size_t i = 0; i < candidates.size(); i++)
			results->matched[i] = results->Check(i) ? 1 : 0;
	}
	results->Restamp(*store);
	fResults = std::move(results);
	return B_OK;
}

status_t layer::FetchMatches(BQuery* query, const std::vector<std::string>& attributes,
	std::vector<QueryMatch>* matches)
{
	if (query == nullptr || matches == nullptr)
		return B_BAD_VALUE;
	matches->clear();
	status_t status = query->FetchWith(attributes);
	if (status != B_OK)
		return status;
	const BQuery::Results& results = *query->fResults;
	for (size_t i = 0; i < results.candidates.size(); i++) {
		if (!results.matched[i])
			continue;
		QueryMatch match;
		match.path = results.candidates[i];
		bool fromIndex = results.verifiable && results.verified[i];
		std::string host;
		for (size_t a = 0; a < attributes.size(); a++) {
			QueryValue value;
			IndexedValue indexed;
			const IndexedValue* found = nullptr;
			if (fromIndex && results.attributeIndexed[a]) {
				const std::optional<IndexedValue>& known = results.indexedValues[a][i];
				found = known ? &*known : nullptr;
				value.status = known ? B_OK : B_ENTRY_NOT_FOUND;
			} else {
				if (host.empty())
					host = layer::HostPath(match.path);
				value.status = ReadValue(match.path, host, attributes[a], &indexed);
				found = value.status == B_OK ? &indexed : nullptr;
			}
			if (found != nullptr) {
				value.type = found->type;
				value.kind = found->kind == IndexedValue::kInteger ? QueryValue::kInteger
					: found->kind == IndexedValue::kFloat ? QueryValue::kReal : QueryValue::kText;
				value.text = found->text;
				value.integer = found->integer;
				value.real = found->real;
			}
			match.values.push_back(std::move(value));
		}
		matches->push_back(std::move(match));
	}
	return B_OK;
}

status_t BQuery::NextPath(std::string* path)
{
	if (!fResults)
		return B_NO_INIT;
	while (fResults->cursor < fResults->candidates.size()) {
		size_t index = fResults->cursor++;
		const std::string& candidate = fResults->candidates[index];
		bool matches = fResults->matched.empty() ? fResults->Matches(candidate)
			: fResults->matched[index] != 0;
		if (matches) {
			*path = candidate;
			return B_OK;
		}
	}
	return B_ENTRY_NOT_FOUND;
}

status_t BQuery::GetNextEntry(BEntry* entry, bool traverse)
{
	if (entry == nullptr)
		return B_BAD_VALUE;
	std::string path;
	status_t status;
	while ((status = NextPath(&path)) == B_OK) {
		// A file removed since it was checked is skipped.
		if (entry->SetTo(path.c_str(), traverse) == B_OK)
			return B_OK;
	}
	entry->Unset();
	return status;
}

status_t BQuery::GetNextRef(entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	std::string path;
	status_t status = NextPath(&path);
	if (status != B_OK)
		return status;
	// Index paths are canonical already, and the file was just checked.
	ref->SetPath(path.c_str());
	ref->device = fDevice;
	ref->directory = 0;
	return B_OK;
}

status_t BQuery::Rewind()
{
	if (!fResults)
		return B_NO_INIT;
	fResults->cursor = 0;
	return B_OK;
}

int32 BQuery::CountEntries()
{
	if (!fResults)
		return B_NO_INIT;
	int32 count = 0;
	for (size_t i = 0; i < fResults->candidates.size(); i++) {
		if (fResults->matched.empty() ? fResults->Matches(fResults->candidates[i])
				: fResults->matched[i] != 0)
			count++;
	}
	return count;
}
