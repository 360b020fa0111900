/*
 * Edits the watcher's block in the user's boot script by exact text search on a copy held in
 * memory. FixInUserBootscript finds the path, reads the whole script, then appends the block,
 * answers a question about it or swaps the launch line. Changed text goes through
 * ReplaceFileContent, which prepares a complete new file before it takes the old one's place. The
 * marker and launch strings must therefore match the stored script byte for byte.
 */
#include "BootScript.h"

#include <cstdio>
#include <vector>

#include "AnyAlert.h"
#include "Diagnostics.h"
#include "Entry.h"
#include "Errors.h"
#include "File.h"
#include "FindDirectory.h"
#include "Path.h"
#include "ReplacementFile.h"
#include "StorageDefs.h"
#include "fs_attr.h"

const char* const kBootMarker = "\n# start Tesvar  0.942  ";
// The two launch strings differ only by the "#" right after the newline, so a search for one never
// hits the other.
const char* const kBootLaunchOff = "\n#/boot/apps/Orvane/Tesvar* &";
const char* const kBootLaunchOn = "\n/boot/apps/Orvane/Tesvar* &";
const char* const kBootScriptHeader = "#!/bin/sh\n\n";

namespace {

// The whole file, read to its end (a file that grows meanwhile is read as it ends up).
status_t ReadWholeFile(const char* path, std::string* text)
{
	BFile file(path, B_READ_ONLY);
	status_t status = file.InitCheck();
	if (status != B_OK)
		return status;
	text->clear();
	char chunk[16384];
	while (true) {
		// The offset is what has been gathered so far, so a short read simply continues; only a
		// read of 0 bytes ends the loop.
		ssize_t got = file.ReadAt(off_t(text->size()), chunk, sizeof(chunk));
		if (got < 0)
			return status_t(got);
		if (got == 0)
			return B_OK;
		text->append(chunk, size_t(got));
	}
}

// Best effort: an attribute that cannot be examined or read is skipped, and the copy of the rest
// goes on.
void CopyAttributes(BNode& from, BNode& to)
{
	char name[B_ATTR_NAME_LENGTH];
	from.RewindAttrs();
	while (from.GetNextAttrName(name) == B_OK) {
		attr_info info;
		if (from.GetAttrInfo(name, &info) != B_OK || info.size < 0)
			continue;
		std::vector<char> data(size_t(info.size));
		ssize_t got = from.ReadAttr(name, info.type, 0, data.data(), data.size());
		if (got >= 0)
			to.WriteAttr(name, info.type, 0, data.data(), size_t(got));
	}
}

// The script is the user's: one that is there but cannot be read is never overwritten.
void ReportUnreadable(const std::string& path, status_t status, bool tellUser)
{
	diag_printf("%s cannot be read: %s\n", path.c_str(), strerror_b(status));
	if (!tellUser)
		return;
	std::string text = "\tUserBootscript cannot be read:\n\t" + path + "\n\t"
		+ strerror_b(status) + "\n\tIt is left as it is.";
	AnyAlert(text.c_str(), "OK");
}

}  // namespace

std::string UserBootscriptPath()
{
	BPath path;
	if (find_directory(B_USER_BOOT_DIRECTORY, &path, true) != B_OK)
		return "/boot/home/config/boot/UserBootscript";
	path.Append("UserBootscript");
	return path.Path();
}

status_t ReplaceFileContent(const char* path, const std::string& text)
{
	// A link stays a link: the file it points to gets the new text.
	std::string target = path;
	BEntry entry(path, true);
	BPath resolved;
	if (entry.InitCheck() == B_OK && entry.Exists() && entry.GetPath(&resolved) == B_OK)
		target = resolved.Path();

	ReplacementFile out(target);
	status_t status = out.InitCheck();
	if (status == B_OK)
		status = out.Write(text.data(), text.size());
	if (status == B_OK) {
		// The old file must be opened before Commit, while its name still leads to it. For a new
		// script there is nothing to open and nothing is copied.
		BFile old(target.c_str(), B_READ_ONLY);
		if (old.InitCheck() == B_OK) {
			mode_t permissions;
			if (old.GetPermissions(&permissions) == B_OK)
				out.File().SetPermissions(permissions);
			CopyAttributes(old, out.File());
		}
		status = out.Commit();
	}
	if (status != B_OK)
		diag_printf("cannot write %s: %s\n", target.c_str(), strerror_b(status));
	return status;
}

bool FixInUserBootscript(bool install, bool enable, bool query, status_t* result)
{
	status_t ignored;
	status_t& status = result != nullptr ? *result : ignored;
	std::string path = UserBootscriptPath();
	std::string script;
	status = ReadWholeFile(path.c_str(), &script);
	// Only a script that is not there at all is new; a link that leads nowhere is the user's.
	if (status == B_ENTRY_NOT_FOUND && !BEntry(path.c_str()).Exists()) {
		status = ReplaceFileContent(path.c_str(), kBootScriptHeader);
		diag_printf("%s not found \n", path.c_str());
		diag_printf("\n not found. New created. \n");
		return false;
	}
	if (status != B_OK) {
		ReportUnreadable(path, status, !query || install);
		return false;
	}

	if (install) {
		// The marker alone decides, so a repeated install adds no second block and leaves an
		// enabled line enabled. A fresh block starts disabled.
		if (script.find(kBootMarker) == std::string::npos) {
			script += kBootMarker;
			script += kBootLaunchOff;
			script += kBootMarker;
			// A block that could not be written is not reported as added.
			status = ReplaceFileContent(path.c_str(), script);
			if (status != B_OK)
				return false;
			std::string text = std::string("\tadded") + kBootMarker + kBootLaunchOff
				+ "\n\tto UserBootscript..";
			AnyAlert(text.c_str(), "OK");
		}
		return true;
	}

	size_t off = script.find(kBootLaunchOff);
	// npos must be ruled out first, because as the largest size_t it would pass the test for 2 as
	// well.
	const bool disabled = off != std::string::npos && off >= 2;
	if (query)
		return disabled;

	const std::string from = enable ? kBootLaunchOff : kBootLaunchOn;
	const std::string to = enable ? kBootLaunchOn : kBootLaunchOff;
	size_t at = script.find(from);
	// If the line already has the wanted form, or the block is missing, nothing is written and the
	// status stays B_OK.
	if (at != std::string::npos) {
		script.replace(at, from.size(), to);
		status = ReplaceFileContent(path.c_str(), script);
	}
	return disabled;
}
