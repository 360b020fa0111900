#include "ReplacementFile.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include "AttributeBatch.h"
#include "Directory.h"
#include "Entry.h"
#include "Errors.h"
#include "OS.h"

namespace {

// A writer needs milliseconds; a temporary this much older was left by one that died.
const time_t kStaleAfter = 10 * 60;

void SplitPath(const std::string& path, std::string* folder, std::string* leaf)
{
	size_t slash = path.rfind('/');
	*folder = slash == std::string::npos ? std::string(".")
		: (slash == 0 ? std::string("/") : path.substr(0, slash));
	*leaf = slash == std::string::npos ? path : path.substr(slash + 1);
}

// The leaf as a temporary's name carries it: cut (at a character boundary) so that the
// temporary of a name of the longest length still fits a name.
std::string TemporaryLeaf(const std::string& leaf)
{
	const size_t kMost = 200;
	if (leaf.size() <= kMost)
		return leaf;
	size_t cut = kMost;
	while (cut > 0 && (static_cast<unsigned char>(leaf[cut]) & 0xc0) == 0x80)
		cut--;
	return leaf.substr(0, cut);
}

// ".<leaf>." followed by three numbers and dots, as TemporaryNameFor makes them.
bool IsTemporaryOf(const std::string& name, const std::string& leaf)
{
	const std::string prefix = "." + TemporaryLeaf(leaf) + ".";
	if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
		return false;
	int dots = 0;
	bool digit = false;
	for (size_t i = prefix.size(); i < name.size(); i++) {
		if (name[i] == '.') {
			if (!digit)
				return false;
			dots++;
			digit = false;
		} else if (name[i] >= '0' && name[i] <= '9') {
			digit = true;
		} else {
			return false;
		}
	}
	return dots == 2 && digit;
}

}  // namespace

// ".<leaf>." and three numbers for any leaf: a temporary of some file of the folder.
bool ReplacementFile::LooksTemporary(const std::string& name)
{
	if (name.size() < 8 || name[0] != '.')
		return false;
	size_t end = name.size();
	for (int part = 0; part < 3; part++) {
		size_t dot = name.rfind('.', end - 1);
		if (dot == std::string::npos || dot == 0 || dot + 1 == end)
			return false;
		for (size_t i = dot + 1; i < end; i++) {
			if (name[i] < '0' || name[i] > '9')
				return false;
		}
		end = dot;
	}
	return end > 1;
}

namespace {

bool IsStale(BEntry& entry, time_t now)
{
	time_t modified;
	return entry.IsFile() && entry.GetModificationTime(&modified) == B_OK
		&& modified <= now - kStaleAfter;
}

// A folder is walked once a process (a folder of many events takes long to walk, and only a
// writer that died leaves a temporary); what it held stale waits here for its file's writer.
void RemoveStaleTemporaries(const std::string& path)
{
	static std::mutex sLock;
	// Never destroyed: a window's thread may still save while the process ends.
	static auto& sStale = *new std::map<std::string, std::vector<std::string>>;
	std::string folderPath;
	std::string leaf;
	SplitPath(path, &folderPath, &leaf);
	const time_t now = real_time_clock();
	std::lock_guard<std::mutex> hold(sLock);
	auto [known, first] = sStale.try_emplace(folderPath);
	std::vector<std::string>& stale = known->second;
	if (first) {
		BDirectory folder(folderPath.c_str());
		BEntry entry;
		char name[B_FILE_NAME_LENGTH];
		while (folder.InitCheck() == B_OK && folder.GetNextEntry(&entry) == B_OK) {
			if (entry.GetName(name) == B_OK && ReplacementFile::LooksTemporary(name) && IsStale(entry, now))
				stale.emplace_back(name);
		}
	}
	for (auto it = stale.begin(); it != stale.end();) {
		if (!IsTemporaryOf(*it, leaf)) {
			++it;
			continue;
		}
		BEntry entry((folderPath == "/" ? "/" + *it : folderPath + "/" + *it).c_str());
		if (entry.InitCheck() == B_OK && IsStale(entry, now))
			entry.Remove();
		it = stale.erase(it);
	}
}

}  // namespace

std::string ReplacementFile::TemporaryNameFor(const std::string& path)
{
	static std::atomic<int32> sCounter{0};
	std::string folder;
	std::string leaf;
	SplitPath(path, &folder, &leaf);
	char suffix[64];
	snprintf(suffix, sizeof(suffix), ".%d.%d.%d", int(current_team()), int(find_thread(nullptr)),
		int(++sCounter));
	return (folder == "/" ? std::string() : folder) + "/." + TemporaryLeaf(leaf) + suffix;
}

ReplacementFile::ReplacementFile(const std::string& path)
	: fPath(path), fTemporary(TemporaryNameFor(path)), fStatus(B_NO_INIT), fCreated(false),
	fCommitted(false), fWritten(false)
{
	RemoveStaleTemporaries(path);
	fStatus = fFile.SetTo(fTemporary.c_str(), B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS);
	fCreated = fStatus == B_OK;
}

ReplacementFile::~ReplacementFile()
{
	if (fCommitted || !fCreated)
		return;
	fFile.Unset();
	BEntry temporary(fTemporary.c_str());
	if (temporary.InitCheck() == B_OK && temporary.IsFile())
		temporary.Remove();
}

status_t ReplacementFile::Write(const void* data, size_t size)
{
	const char* bytes = static_cast<const char*>(data);
	size_t done = 0;
	while (fStatus == B_OK && done < size) {
		ssize_t written = fFile.Write(bytes + done, size - done);
		if (written <= 0)
			fStatus = written < 0 ? status_t(written) : B_IO_ERROR;
		else
			done += size_t(written);
	}
	fWritten = fWritten || done > 0;
	return fStatus;
}

status_t ReplacementFile::Commit(layer::AttributeBatch* group)
{
	// Contents must reach the disk before the name does, or a crash may leave the name on an
	// empty file; attributes are the file system's own records, kept in order with the rename.
	if (fStatus == B_OK && fWritten)
		fStatus = fFile.Sync();
	if (fStatus != B_OK)
		return fStatus;
	BEntry temporary(fTemporary.c_str());
	fStatus = temporary.InitCheck();
	if (fStatus == B_OK)
		fStatus = temporary.Rename(fPath.c_str(), true);
	if (group != nullptr) {
		status_t committed = group->Commit();
		if (fStatus == B_OK)
			fStatus = committed;
	}
	if (fStatus == B_OK)
		fCommitted = true;
	return fStatus;
}
