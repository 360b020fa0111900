#include "Query.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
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
#include "WorkerPool.h"
#include "fs_info.h"

namespace {

struct Plan {
	bool all = true;
	std::vector<const std::string*> paths;  // into the leaves' sets; sorted, unique
};

bool PathBefore(const std::string* a, const std::string* b)
{
	return *a < *b;
}

// The files each indexed comparison holds for, by the index (sorted, unique); for the one
// that carries them, the files' change stamps.
struct LeafSet {
	std::vector<std::string> paths;
	std::vector<int64> stamps;
};
using LeafSets = std::map<const Predicate::Node*, LeafSet>;

// A comparison every match must pass (one reached from the top through && alone), a plain
// string equality where there is one: its rows bring the candidates' stamps.
const Predicate::Node* StampLeaf(const Predicate::Node& node)
{
	if (node.kind == Predicate::Node::kLeaf)
		return &node;
	if (node.kind != Predicate::Node::kAnd)
		return nullptr;
	const Predicate::Node* left = StampLeaf(*node.left);
	const Predicate::Node* right = StampLeaf(*node.right);
	if (left == nullptr || right == nullptr)
		return left == nullptr ? right : left;
	auto plain = [](const Predicate::Node* leaf) {
		return leaf->op == Predicate::kEqual && !leaf->pattern;
	};
	return plain(right) && !plain(left) ? right : left;
}

size_t CountLeaves(const Predicate::Node& node)
{
	if (node.kind == Predicate::Node::kLeaf)
		return 1;
	return CountLeaves(*node.left) + CountLeaves(*node.right);
}

// For each of the sorted `candidates`, 1 when the leaf's sorted set has it; the stamps the
// set carries go to `stamps`.
std::vector<char> Membership(const std::vector<std::string>& candidates, const LeafSet& set,
	std::vector<int64>* stamps)
{
	std::vector<char> in(candidates.size(), 0);
	const std::vector<std::string>& paths = set.paths;
	size_t j = 0;
	for (size_t i = 0; i < candidates.size() && j < paths.size(); i++) {
		while (j < paths.size() && paths[j] < candidates[i])
			j++;
		in[i] = j < paths.size() && paths[j] == candidates[i];
		if (in[i] && !set.stamps.empty())
			(*stamps)[i] = set.stamps[j];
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

bool IsExactString(const Predicate::Node& leaf)
{
	return leaf.op == Predicate::kEqual && !leaf.pattern && !LooksNumeric(leaf.literal);
}

// A comparison of a file's own attribute that holds for every row of an exact string, or for
// every row at all: its rows need no value read back.
bool ValueFree(const Predicate::Node& leaf)
{
	bool statName = leaf.attr == "name" || leaf.attr == "size" || leaf.attr == "last_modified";
	bool any = leaf.op == Predicate::kEqual && leaf.value == "*";
	return !statName && (IsExactString(leaf) || any);
}

// Paths (with their stamps, when `withStamps`) become the leaf's sorted set and the plan.
void TakePaths(std::vector<std::string> paths, std::vector<int64> stamps, bool withStamps,
	LeafSet* set, Plan* plan)
{
	plan->all = false;
	auto before = [&paths](size_t a, size_t b) { return paths[a] < paths[b]; };
	std::vector<size_t> order(paths.size());
	for (size_t i = 0; i < order.size(); i++)
		order[i] = i;
	if (!std::is_sorted(order.begin(), order.end(), before)) {
		std::sort(order.begin(), order.end(), before);
		set->paths.reserve(order.size());
		for (size_t i : order) {
			set->paths.push_back(std::move(paths[i]));
			if (withStamps)
				set->stamps.push_back(stamps[i]);
		}
	} else {
		set->paths = std::move(paths);
		if (withStamps)
			set->stamps = std::move(stamps);
	}
	plan->paths.clear();
	plan->paths.reserve(set->paths.size());
	for (const std::string& path : set->paths)
		plan->paths.push_back(&path);
}

status_t PlanLeaf(IndexStore& store, const Predicate::Node& leaf, Plan* plan, LeafSets* leaves,
	const Predicate::Node* stampLeaf)
{
	if (!store.IsIndexed(leaf.attr)) {
		plan->all = true;
		return B_OK;
	}
	std::vector<IndexRow> rows;
	std::vector<int64> rowStamps;
	std::vector<int64>* stamps = &leaf == stampLeaf ? &rowStamps : nullptr;
	const std::string& literal = leaf.literal;
	std::string prefix = Wildcard::FixedPrefix(leaf.value);
	status_t status;
	// Plain strings are matched exactly by the database already.
	bool exact = IsExactString(leaf);
	if (ValueFree(leaf)) {
		// No value is needed to judge these rows: only their paths are read.
		std::vector<std::string> paths;
		status = store.RowPaths(leaf.attr, exact ? &literal : nullptr, &paths, stamps);
		if (status != B_OK)
			return status;
		TakePaths(std::move(paths), std::move(rowStamps), stamps != nullptr, &(*leaves)[&leaf],
			plan);
		return B_OK;
	}
	if (exact)
		status = store.Rows(leaf.attr, &literal, nullptr, &rows, stamps);
	else if (leaf.op == Predicate::kEqual && leaf.pattern && !prefix.empty())
		status = store.Rows(leaf.attr, nullptr, &prefix, &rows, stamps);
	else
		status = store.Rows(leaf.attr, nullptr, nullptr, &rows, stamps);
	if (status != B_OK)
		return status;
	plan->all = false;
	plan->paths.clear();
	plan->paths.reserve(rows.size());
	LeafSet& set = (*leaves)[&leaf];
	// A file has one row per attribute: the paths are unique already.
	std::vector<size_t> order;
	order.reserve(rows.size());
	for (size_t i = 0; i < rows.size(); i++) {
		if (exact || Predicate::Holds(leaf, rows[i].value))
			order.push_back(i);
	}
	auto before = [&rows](size_t a, size_t b) { return rows[a].path < rows[b].path; };
	if (!std::is_sorted(order.begin(), order.end(), before))
		std::sort(order.begin(), order.end(), before);
	set.paths.reserve(order.size());
	for (size_t i : order) {
		set.paths.push_back(std::move(rows[i].path));
		if (stamps != nullptr)
			set.stamps.push_back(rowStamps[i]);
	}
	for (const std::string& path : set.paths)
		plan->paths.push_back(&path);
	return B_OK;
}

bool Contains(const Predicate::Node& node, const Predicate::Node* leaf)
{
	if (node.kind == Predicate::Node::kLeaf)
		return &node == leaf;
	return Contains(*node.left, leaf) || Contains(*node.right, leaf);
}

bool AndOnly(const Predicate::Node& node)
{
	if (node.kind == Predicate::Node::kLeaf)
		return true;
	return node.kind == Predicate::Node::kAnd && AndOnly(*node.left) && AndOnly(*node.right);
}

status_t PlanNode(IndexStore& store, const Predicate::Node& node, Plan* plan, LeafSets* leaves,
	const Predicate::Node* stampLeaf)
{
	if (node.kind == Predicate::Node::kLeaf)
		return PlanLeaf(store, node, plan, leaves, stampLeaf);
	Plan left;
	status_t status = PlanNode(store, *node.left, &left, leaves, stampLeaf);
	if (status != B_OK)
		return status;
	if (node.kind == Predicate::Node::kOr && left.all) {
		*plan = Plan();
		return B_OK;
	}
	Plan right;
	status = PlanNode(store, *node.right, &right, leaves, stampLeaf);
	if (status != B_OK)
		return status;
	if (node.kind == Predicate::Node::kAnd) {
		if (left.all || right.all) {
			*plan = left.all ? std::move(right) : std::move(left);
			return B_OK;
		}
		plan->all = false;
		plan->paths.clear();
		// The matches point into the side that carries the stamps, where there is one.
		const bool stampsRight = Contains(*node.right, stampLeaf);
		const Plan& first = stampsRight ? right : left;
		const Plan& second = stampsRight ? left : right;
		std::set_intersection(first.paths.begin(), first.paths.end(), second.paths.begin(),
			second.paths.end(), std::back_inserter(plan->paths), PathBefore);
		return B_OK;
	}
	if (right.all) {
		*plan = Plan();
		return B_OK;
	}
	plan->all = false;
	plan->paths.clear();
	std::set_union(left.paths.begin(), left.paths.end(), right.paths.begin(),
		right.paths.end(), std::back_inserter(plan->paths), PathBefore);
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

// Whether the file's own attributes satisfy the predicate.
bool FileMatches(const Predicate::Node& root, const std::string& path)
{
	// Each attribute is read once per file however often the predicate names it.
	std::vector<std::pair<std::string, std::unique_ptr<IndexedValue>>> seen;
	// Mapped once for all of the file's attributes.
	const std::string host = layer::HostPath(path);
	return Predicate::Evaluate(root, [&](const std::string& attr, IndexedValue* value) {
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

// A value handed out with a match; `value` null for a missing attribute or a failed read.
void SetValue(layer::QueryValue* out, status_t status, const IndexedValue* value)
{
	out->status = status;
	out->type = 0;
	out->kind = layer::QueryValue::kText;
	out->text.clear();
	out->integer = 0;
	out->real = 0;
	if (value == nullptr)
		return;
	out->type = value->type;
	out->kind = value->kind == IndexedValue::kInteger ? layer::QueryValue::kInteger
		: value->kind == IndexedValue::kFloat ? layer::QueryValue::kReal
		: layer::QueryValue::kText;
	out->text.assign(value->text);
	out->integer = value->integer;
	out->real = value->real;
}

bool IsStatName(const std::string& name)
{
	return name == "name" || name == "size" || name == "last_modified";
}

void CollectLeaves(const Predicate::Node& node, std::vector<const Predicate::Node*>* leaves)
{
	if (node.kind == Predicate::Node::kLeaf) {
		leaves->push_back(&node);
		return;
	}
	CollectLeaves(*node.left, leaves);
	CollectLeaves(*node.right, leaves);
}

// Checking threads for a query, ORVANE_QUERY_THREADS=1 for the calling thread alone.
unsigned QueryThreads()
{
	unsigned threads = layer::WorkerPool::Default().Capacity();
	if (const char* setting = getenv("ORVANE_QUERY_THREADS"))
		threads = unsigned(std::clamp(atoi(setting), 1, 16));
	return threads;
}

// A query whose comparisons are all indexed, one of them met by every match: the files of
// that comparison come in pieces with the values of all the others and of the attributes
// asked for, from one walk over the index, and each is judged from them when its stamp
// equals its change time, else from the file.
// A file gone from where the index has it, with its stamp then (-1 for none).
using GoneFile = std::pair<std::string, int64>;

// Files gone from where the index has them were removed or moved behind the layer's back,
// most often renamed within their folder (as a desktop file manager does): the files of
// those folders changed since are read in, so that the next query finds them where they
// are, and the gone ones leave the index.
void TakeInRenamed(IndexStore& store, const std::vector<GoneFile>& gone)
{
	if (gone.empty())
		return;
	std::map<std::string, int64> since;
	for (const auto& [path, stamp] : gone) {
		auto [folder, fresh] = since.emplace(storage::ParentOf(path), stamp);
		if (!fresh)
			folder->second = std::min(folder->second, stamp);
	}
	std::vector<std::string> changed;
	for (const auto& [folder, stamp] : since) {
		std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(layer::HostPath(folder).c_str()),
			closedir);
		if (!dir)
			continue;
		while (struct dirent* entry = readdir(dir.get())) {
			if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
				continue;
			std::string path = folder == "/" ? "/" + std::string(entry->d_name)
				: folder + "/" + entry->d_name;
			struct statx st;
			if (statx(AT_FDCWD, layer::HostPath(path).c_str(), AT_SYMLINK_NOFOLLOW,
					STATX_TYPE | STATX_CTIME, &st) != 0
				|| !S_ISREG(st.stx_mode))
				continue;
			if (stamp < 0 || (st.stx_mask & STATX_CTIME) == 0
				|| IndexStore::StampOf(st.stx_ctime.tv_sec, st.stx_ctime.tv_nsec) > stamp)
				changed.push_back(path);
		}
	}
	// The gone ones with them, in one transaction however many went.
	for (const auto& [path, stamp] : gone)
		changed.push_back(path);
	if (store.NoteNodes(changed) != B_OK)
		diag_printf("query: %zu files cannot be read into the index\n", changed.size());
}

class PieceScan {
public:
	PieceScan(const Predicate::Node& root, const Predicate::Node& driver,
		const std::vector<std::string>& attributes,
		const std::function<void(const layer::QueryMatch&)>& each)
		: fRoot(root), fDriver(driver), fAttributes(attributes), fEach(each),
		  fThreads(QueryThreads())
	{
	}

	// False (without a status) when the query is not of this kind: some comparison is not
	// indexed or names the file's own name, size or time.
	bool Plan(IndexStore& store)
	{
		std::vector<const Predicate::Node*> leaves;
		CollectLeaves(fRoot, &leaves);
		fWanted.clear();
		fSlots.clear();
		for (const Predicate::Node* leaf : leaves) {
			if (IsStatName(leaf->attr) || !store.IsIndexed(leaf->attr))
				return false;
			fSlots[leaf] = Want(leaf->attr);
		}
		fSources.clear();
		for (const std::string& attr : fAttributes) {
			if (!store.IsIndexed(attr))
				fSources.push_back(kFromFile);
			else if (attr == "name")
				fSources.push_back(kName);
			else if (attr == "size")
				fSources.push_back(kSize);
			else if (attr == "last_modified")
				fSources.push_back(kTime);
			else
				fSources.push_back(int(Want(attr)));
		}
		return true;
	}

	status_t Run(IndexStore& store)
	{
		const std::string& literal = fDriver.literal;
		std::string prefix = Wildcard::FixedPrefix(fDriver.value);
		const std::string* exact = IsExactString(fDriver) ? &literal : nullptr;
		const std::string* narrowed = exact == nullptr && fDriver.op == Predicate::kEqual
			&& fDriver.pattern && !prefix.empty() ? &prefix : nullptr;
		return store.ScanFiles(fDriver.attr, exact, narrowed, fWanted, kPiece,
			[this](std::vector<IndexedFile>& files, size_t count) {
				Judge(files, count);
				return B_OK;
			});
	}

	bool HandedOut() const { return fHandedOut; }
	// Files read here whose values the index should take in again.
	std::vector<std::string>& Stale() { return fStale; }
	// Files no longer where the index has them.
	const std::vector<GoneFile>& Gone() const { return fGone; }

private:
	static constexpr size_t kPiece = 2048;
	enum Source { kFromFile = -1, kName = -2, kSize = -3, kTime = -4 };
	enum Verdict : char { kNot, kVerified, kRead, kReadStale, kGone };

	size_t Want(const std::string& attr)
	{
		for (size_t i = 0; i < fWanted.size(); i++) {
			if (fWanted[i] == attr)
				return i;
		}
		fWanted.push_back(attr);
		return fWanted.size() - 1;
	}

	bool Holds(const Predicate::Node& node, const IndexedFile& file) const
	{
		switch (node.kind) {
			case Predicate::Node::kAnd:
				return Holds(*node.left, file) && Holds(*node.right, file);
			case Predicate::Node::kOr:
				return Holds(*node.left, file) || Holds(*node.right, file);
			case Predicate::Node::kLeaf: {
				size_t slot = fSlots.at(&node);
				return file.present[slot] && Predicate::Holds(node, file.values[slot]);
			}
		}
		return false;
	}

	// What the index holds the file to be: a candidate by its rows, then one look at its
	// change time tells whether the rows are the file's.
	Verdict Check(const IndexedFile& file) const
	{
		if (!Holds(fRoot, file))
			return kNot;
		struct statx st;
		if (statx(AT_FDCWD, layer::HostPath(file.path).c_str(), AT_SYMLINK_NOFOLLOW,
				STATX_CTIME, &st) != 0)
			return errno == ENOENT ? kGone : kNot;
		if ((st.stx_mask & STATX_CTIME) == 0)
			return kRead;
		if (file.stamp >= 0
			&& file.stamp == IndexStore::StampOf(st.stx_ctime.tv_sec, st.stx_ctime.tv_nsec))
			return kVerified;
		return IndexStore::Stampable(st.stx_ctime.tv_sec, st.stx_ctime.tv_nsec) ? kReadStale
			: kRead;
	}

	void Judge(std::vector<IndexedFile>& files, size_t count)
	{
		fVerdicts.assign(count, kNot);
		if (count >= kPiece && fThreads >= 2) {
			// Only looks at the files: reading one, which may need the index, stays here.
			std::atomic<size_t> next{0};
			layer::WorkerPool::Default().Share(fThreads - 1, [&] {
				constexpr size_t kSlice = 64;
				for (size_t begin; (begin = next.fetch_add(kSlice)) < count;) {
					for (size_t i = begin; i < std::min(count, begin + kSlice); i++)
						fVerdicts[i] = Check(files[i]);
				}
			});
		} else {
			for (size_t i = 0; i < count; i++)
				fVerdicts[i] = Check(files[i]);
		}
		for (size_t i = 0; i < count; i++) {
			const IndexedFile& file = files[i];
			Verdict verdict = Verdict(fVerdicts[i]);
			if (verdict == kGone)
				fGone.emplace_back(file.path, file.stamp);
			if (verdict == kNot || verdict == kGone)
				continue;
			if (verdict == kReadStale)
				fStale.push_back(file.path);
			if (verdict != kVerified && !FileMatches(fRoot, file.path))
				continue;
			HandOut(file, verdict == kVerified);
		}
	}

	void HandOut(const IndexedFile& file, bool fromIndex)
	{
		fMatch.path = file.path;
		fMatch.values.resize(fAttributes.size());
		std::string host;
		for (size_t a = 0; a < fAttributes.size(); a++) {
			layer::QueryValue& value = fMatch.values[a];
			int source = fSources[a];
			IndexedValue known;
			if (fromIndex && source >= 0) {
				bool present = file.present[size_t(source)];
				SetValue(&value, present ? B_OK : B_ENTRY_NOT_FOUND,
					present ? &file.values[size_t(source)] : nullptr);
				continue;
			}
			if (fromIndex && source != kFromFile) {
				known.type = source == kName ? B_STRING_TYPE : B_INT64_TYPE;
				known.kind = source == kName ? IndexedValue::kText : IndexedValue::kInteger;
				if (source == kName)
					known.text = storage::LeafOf(file.path);
				else
					known.integer = source == kSize ? file.size : file.mtime;
				SetValue(&value, B_OK, &known);
				continue;
			}
			if (host.empty())
				host = layer::HostPath(file.path);
			status_t status = ReadValue(file.path, host, fAttributes[a], &known);
			SetValue(&value, status, status == B_OK ? &known : nullptr);
		}
		fHandedOut = true;
		fEach(fMatch);
	}

	const Predicate::Node& fRoot;
	const Predicate::Node& fDriver;
	const std::vector<std::string>& fAttributes;
	const std::function<void(const layer::QueryMatch&)>& fEach;
	const unsigned fThreads;
	std::vector<std::string> fWanted;
	std::unordered_map<const Predicate::Node*, size_t> fSlots;
	std::vector<int> fSources;
	std::vector<char> fVerdicts;
	std::vector<std::string> fStale;
	std::vector<GoneFile> fGone;
	layer::QueryMatch fMatch;
	bool fHandedOut = false;
};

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
	// 1 for a candidate no longer where the index has it.
	std::vector<char> gone;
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
				&st) != 0) {
			if (errno == ENOENT)
				gone[index] = 1;
			return false;
		}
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
		std::vector<GoneFile> vanished;
		for (size_t i = 0; i < gone.size(); i++) {
			if (gone[i])
				vanished.emplace_back(candidates[i], stamps[i]);
		}
		TakeInRenamed(store, vanished);
	}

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
					matched[i] = Check(i) ? 1 : 0;
			}
		});
	}

	bool Matches(const std::string& path) const { return FileMatches(*root, path); }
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
	const Predicate::Node* stampLeaf = StampLeaf(*results->root);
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
			status_t result = PlanNode(*store, *results->root, &plan, &leaves, stampLeaf);
			std::vector<std::string>& candidates = results->candidates;
			candidates.clear();
			if (result == B_OK && plan.all) {
				// No indexed attribute narrows it: every file the volume knows is a candidate.
				result = store->AllPaths(&candidates);
				std::sort(candidates.begin(), candidates.end());
			} else if (result == B_OK) {
				candidates.reserve(plan.paths.size());
				for (const std::string* path : plan.paths)
					candidates.push_back(*path);
			}
			results->verifiable = result == B_OK && !plan.all
				&& leaves.size() == CountLeaves(*results->root);
			// Without a comparison every match passes, the stamps are looked up one by one.
			if (result == B_OK && results->verifiable && stampLeaf == nullptr)
				result = store->Stamps(candidates, &results->stamps);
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
	const std::vector<std::string>& candidates = results->candidates;
	if (results->verifiable) {
		if (stampLeaf != nullptr)
			results->stamps.assign(candidates.size(), -1);
		// Every candidate of comparisons joined by && alone passes them all: its stamp is
		// found by where it lies in the stamp's set.
		bool direct = stampLeaf != nullptr && AndOnly(*results->root)
			&& plan.paths.size() == candidates.size();
		if (direct) {
			const LeafSet& set = leaves.at(stampLeaf);
			const std::string* begin = set.paths.data();
			const std::string* end = begin + set.paths.size();
			for (size_t i = 0; i < candidates.size() && direct; i++) {
				const std::string* path = plan.paths[i];
				direct = std::less_equal<>()(begin, path) && std::less<>()(path, end);
				if (direct)
					results->stamps[i] = set.stamps[size_t(path - begin)];
			}
		}
		for (auto& [leaf, set] : leaves) {
			if (direct)
				results->holds[leaf].assign(candidates.size(), 1);
			else
				results->holds[leaf] = Membership(candidates, set, &results->stamps);
		}
		results->verified.assign(candidates.size(), 0);
		results->stale.assign(candidates.size(), 0);
		results->gone.assign(candidates.size(), 0);
	}
	leaves.clear();
	results->indexedValues.resize(attributes.size());
	// Rows come in value order: each goes to its candidate by the path.
	std::unordered_map<std::string_view, size_t> byPath;
	if (!attributes.empty()) {
		byPath.reserve(candidates.size());
		for (size_t i = 0; i < candidates.size(); i++)
			byPath.emplace(candidates[i], i);
	}
	for (size_t a = 0; a < attributes.size(); a++) {
		if (!results->attributeIndexed[a])
			continue;
		std::vector<std::optional<IndexedValue>>& values = results->indexedValues[a];
		values.resize(candidates.size());
		for (IndexRow& row : attributeRows[a]) {
			auto found = byPath.find(row.path);
			if (found != byPath.end())
				values[found->second] = std::move(row.value);
		}
		attributeRows[a] = std::vector<IndexRow>();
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
	return FetchMatches(query, attributes,
		[matches](const QueryMatch& match) { matches->push_back(match); });
}

status_t layer::FetchMatches(BQuery* query, const std::vector<std::string>& attributes,
	const std::function<void(const QueryMatch& match)>& each)
{
	if (query == nullptr || !each)
		return B_BAD_VALUE;
	if (query->fResults)
		return B_NOT_ALLOWED;
	if (!query->fHasPredicate || status_t(query->fDevice) < 0)
		return B_NO_INIT;
	std::unique_ptr<Predicate::Node> root;
	if (Predicate::Parse(query->fPredicate, &root) != B_OK)
		return B_BAD_VALUE;
	if (query->fDevice != dev_for_path("/boot"))
		return B_UNSUPPORTED;
	const Predicate::Node* driver = StampLeaf(*root);
	bool pieces = driver != nullptr && !IsStatName(driver->attr);
	for (int attempt = 0; pieces; attempt++) {
		status_t status = B_OK;
		std::shared_ptr<IndexStore> store = IndexStore::Boot(&status);
		if (!store)
			return status;
		// Files that writes left unfinished are read into the index before it answers.
		store->Recover();
		PieceScan scan(*root, *driver, attributes, each);
		status = store->Snapshot([&]() -> status_t {
			pieces = scan.Plan(*store);
			return pieces ? scan.Run(*store) : B_OK;
		});
		// Found damaged on the way: opened again, which repairs it, and asked once more,
		// unless matches went out already.
		if (status == B_BAD_DATA && attempt == 0 && !scan.HandedOut())
			continue;
		if (status != B_OK)
			return status;
		if (!pieces)
			break;
		if (!scan.Stale().empty() && store->NoteNodes(scan.Stale()) != B_OK) {
			diag_printf("query: %zu files cannot be read into the index again\n",
				scan.Stale().size());
		}
		TakeInRenamed(*store, scan.Gone());
		query->fResults = std::make_unique<BQuery::Results>();
		return B_OK;
	}
	status_t status = query->FetchWith(attributes);
	if (status != B_OK)
		return status;
	BQuery::Results& results = *query->fResults;
	QueryMatch match;
	for (size_t i = 0; i < results.candidates.size(); i++) {
		if (!results.matched[i])
			continue;
		match.path = results.candidates[i];
		match.values.resize(attributes.size());
		bool fromIndex = results.verifiable && results.verified[i];
		std::string host;
		for (size_t a = 0; a < attributes.size(); a++) {
			if (fromIndex && results.attributeIndexed[a]) {
				const std::optional<IndexedValue>& known = results.indexedValues[a][i];
				SetValue(&match.values[a], known ? B_OK : B_ENTRY_NOT_FOUND,
					known ? &*known : nullptr);
				continue;
			}
			if (host.empty())
				host = layer::HostPath(match.path);
			IndexedValue read;
			status_t readStatus = ReadValue(match.path, host, attributes[a], &read);
			SetValue(&match.values[a], readStatus, readStatus == B_OK ? &read : nullptr);
		}
		each(match);
	}
	results.indexedValues.clear();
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
