#ifndef REPLACEMENT_FILE_H
#define REPLACEMENT_FILE_H

#include <string>

#include "File.h"
#include "SupportDefs.h"

namespace layer {
class AttributeBatch;
}

// A file written in full beside `path` (a new name, created only if it does not exist) and
// then renamed over it: a link planted at `path` is replaced, never followed, nobody sees a
// half-written file there, and a failed write leaves the old file. Temporaries that an
// interrupted writer left beside `path` are removed on the way (the folder is read for them
// once a process).
class ReplacementFile {
public:
	explicit ReplacementFile(const std::string& path);
	// Removes the temporary unless Commit succeeded.
	~ReplacementFile();

	status_t InitCheck() const { return fStatus; }
	// The new file, for its attributes and type.
	BFile& File() { return fFile; }
	// A failed write is kept and returned by Commit.
	status_t Write(const void* data, size_t size);
	// Syncs the new file's contents (when it has any) and renames it over `path`. With the
	// group of writes that made the new file, the rename joins it and the group commits: when
	// its commit fails the old file is back at `path` and the new one goes.
	status_t Commit(layer::AttributeBatch* group = nullptr);

	// The temporary's name for `path`, which must be different for every writer.
	static std::string TemporaryNameFor(const std::string& path);
	// Whether a leaf has the form of some file's temporary.
	static bool LooksTemporary(const std::string& leaf);

	ReplacementFile(const ReplacementFile&) = delete;
	ReplacementFile& operator=(const ReplacementFile&) = delete;

private:
	std::string fPath;
	std::string fTemporary;
	BFile fFile;
	status_t fStatus;
	bool fCreated;
	bool fCommitted;
	bool fWritten;
};

#endif
