#include "BootScript.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

#include "AnyAlert.h"
#include "Diagnostics.h"
#include "Entry.h"
#include "Errors.h"
#include "File.h"
#include "FindDirectory.h"
#include "OS.h"
#include "Path.h"
#include "StorageDefs.h"
#include "fs_attr.h"

const char* const kBootMarker = "\n# start Tesvar  0.942  ";
const char* const kBootLaunchOff = "\n#/boot/apps/Orvane/Tesvar* &";
const char* const kBootLaunchOn = "\n/boot/apps/Orvane/Tesvar* &";
const char* const kBootScriptHeader = "#!/bin/sh\n\n";

namespace {

bool ReadWholeFile(const char* path, std::string* text)
{
	BFile file(path, B_READ_ONLY);
	if (file.InitCheck() != B_OK)
		return false;
	off_t size = 0;
	if (file.GetSize(&size) != B_OK || size < 0)
		return false;
	text->assign(size_t(size), '\0');
	size_t done = 0;
	while (done < text->size()) {
		ssize_t got = file.ReadAt(off_t(done), text->data() + done, text->size() - done);
		if (got < 0)
			return false;
		if (got == 0)
			break;
		done += size_t(got);
	}
	text->resize(done);
	return true;
}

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

std::string TemporaryNameBeside(const std::string& path)
{
	static std::atomic<int32> sCounter{0};
	size_t slash = path.rfind('/');
	std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
	std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
	char suffix[64];
	snprintf(suffix, sizeof(suffix), ".%d.%d.%d", int(current_team()), int(find_thread(nullptr)),
		int(++sCounter));
	return folder + "/." + leaf + suffix;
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

	std::string temporary = TemporaryNameBeside(target);
	status_t status;
	{
		BFile out(temporary.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS);
		status = out.InitCheck();
		size_t done = 0;
		while (status == B_OK && done < text.size()) {
			ssize_t written = out.Write(text.data() + done, text.size() - done);
			if (written <= 0)
				status = written < 0 ? status_t(written) : B_IO_ERROR;
			else
				done += size_t(written);
		}
		if (status == B_OK)
			status = out.Sync();
		if (status == B_OK) {
			BFile old(target.c_str(), B_READ_ONLY);
			if (old.InitCheck() == B_OK) {
				mode_t permissions;
				if (old.GetPermissions(&permissions) == B_OK)
					out.SetPermissions(permissions);
				CopyAttributes(old, out);
			}
		}
	}
	BEntry written(temporary.c_str());
	if (status == B_OK)
		status = written.Rename(target.c_str(), true);
	if (status != B_OK) {
		diag_printf("cannot write %s: %s\n", target.c_str(), strerror_b(status));
		if (written.InitCheck() == B_OK && written.Exists())
			written.Remove();
	}
	return status;
}

bool FixInUserBootscript(bool install, bool enable, bool query)
{
	std::string path = UserBootscriptPath();
	std::string script;
	if (!ReadWholeFile(path.c_str(), &script)) {
		ReplaceFileContent(path.c_str(), kBootScriptHeader);
		diag_printf("%s not found \n", path.c_str());
		diag_printf("\n not found. New created. \n");
		return false;
	}

	if (install) {
		if (script.find(kBootMarker) == std::string::npos) {
			script += kBootMarker;
			script += kBootLaunchOff;
			script += kBootMarker;
			// A block that could not be written is not reported as added.
			if (ReplaceFileContent(path.c_str(), script) != B_OK)
				return false;
			std::string text = std::string("\tadded") + kBootMarker + kBootLaunchOff
				+ "\n\tto UserBootscript..";
			AnyAlert(text.c_str(), "OK");
		}
		return true;
	}

	size_t off = script.find(kBootLaunchOff);
	const bool disabled = off != std::string::npos && off >= 2;
	if (query)
		return disabled;

	const std::string from = enable ? kBootLaunchOff : kBootLaunchOn;
	const std::string to = enable ? kBootLaunchOn : kBootLaunchOff;
	size_t at = script.find(from);
	if (at != std::string::npos) {
		script.replace(at, from.size(), to);
		ReplaceFileContent(path.c_str(), script);
	}
	return disabled;
}
