#include "Query.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "AttributeStore.h"
#include "BootNamespace.h"
#include "Entry.h"
#include "IndexStore.h"
#include "PathNames.h"
#include "Predicate.h"
#include "String.h"
#include "Volume.h"
#include "Wildcard.h"
#include "WorkerPool.h"
#include "fs_info.h"

namespace {

struct Plan {
	bool all = true;
	std::vector<std::string> paths;  // sorted, unique
};

bool LooksNumeric(const std::string& text)
{
	if (text.empty())
		return false;
	char* end = nullptr;
	strtod(text.c_str(), &end);
	return end != text.c_str() && *end == '\0';
}

status_t PlanLeaf(IndexStore& store, const Predicate::Node& leaf, Plan* plan)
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
	return B_OK;
}

status_t PlanNode(IndexStore& store, const Predicate::Node& node, Plan* plan)
{
	if (node.kind == Predicate::Node::kLeaf)
		return PlanLeaf(store, node, plan);
	Plan left;
	status_t status = PlanNode(store, *node.left, &left);
	if (status != B_OK)
		return status;
	if (node.kind == Predicate::Node::kOr && left.all) {
		*plan = Plan();
		return B_OK;
	}
	Plan right;
	status = PlanNode(store, *node.right, &right);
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
bool ReadValue(const std::string& path, const std::string& host, const std::string& attr,
	IndexedValue* value)
{
	if (attr == "name" || attr == "size" || attr == "last_modified") {
		struct stat st;
		if (lstat(host.c_str(), &st) != 0)
			return false;
		if (attr == "name") {
			value->type = B_STRING_TYPE;
			value->kind = IndexedValue::kText;
			value->text = storage::LeafOf(path);
		} else {
			value->type = B_INT64_TYPE;
			value->kind = IndexedValue::kInteger;
			value->integer = attr == "size" ? int64(st.st_size) : int64(st.st_mtime);
		}
		return true;
	}
	type_code type;
	std::string bytes;
	if (AttributeStore::Read(path, host, attr, &type, &bytes) != B_OK)
		return false;
	*value = IndexStore::ValueOf(type, bytes);
	return true;
}

}  // namespace

struct BQuery::Results {
	std::unique_ptr<Predicate::Node> root;
	std::vector<std::string> candidates;
	// Filled when a large set of candidates was checked at once: 1 for a match.
	std::vector<char> matched;
	size_t cursor = 0;

	// Checking a candidate is one host call or more; many are spread over a few threads.
	void CheckAll()
	{
		size_t count = candidates.size();
		unsigned threads = layer::WorkerPool::Default().Capacity();
		// ORVANE_QUERY_THREADS=1 checks on the calling thread only (for measurements).
		if (const char* setting = getenv("ORVANE_QUERY_THREADS"))
			threads = unsigned(std::clamp(atoi(setting), 1, 16));
		if (count < 2048 || threads < 2)
			return;
		matched.assign(count, 0);
		// Handed out in small slices, so a slow disk region does not hold one thread back.
		std::atomic<size_t> next{0};
		layer::WorkerPool::Default().Share(threads - 1, [this, count, &next] {
			constexpr size_t kSlice = 64;
			for (size_t begin; (begin = next.fetch_add(kSlice)) < count;) {
				size_t end = std::min(count, begin + kSlice);
				for (size_t i = begin; i < end; i++)
					matched[i] = Matches(candidates[i]) ? 1 : 0;
			}
		});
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
			bool found = ReadValue(path, host, attr, read.get());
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
	if (fResults)
		return B_NOT_ALLOWED;
	if (!fHasPredicate || status_t(fDevice) < 0)
		return B_NO_INIT;
	auto results = std::make_unique<Results>();
	if (Predicate::Parse(fPredicate, &results->root) != B_OK)
		return B_BAD_VALUE;
	if (fDevice != dev_for_path("/boot"))
		return B_UNSUPPORTED;
	Plan plan;
	for (int attempt = 0;; attempt++) {
		status_t status = B_OK;
		std::shared_ptr<IndexStore> store = IndexStore::Boot(&status);
		if (!store)
			return status;
		// Files that writes left unfinished are read into the index before it answers.
		store->Recover();
		plan = Plan();
		status = PlanNode(*store, *results->root, &plan);
		if (status == B_OK && plan.all) {
			// No indexed attribute narrows it: every file the volume knows is a candidate.
			status = store->AllPaths(&plan.paths);
			std::sort(plan.paths.begin(), plan.paths.end());
		}
		// Found damaged on the way: opened again, which repairs it, and asked once more.
		if (status == B_BAD_DATA && attempt == 0)
			continue;
		if (status != B_OK)
			return status;
		break;
	}
	results->candidates = std::move(plan.paths);
	results->CheckAll();
	fResults = std::move(results);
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
