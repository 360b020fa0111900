// The file manager stand-in. Started with paths: a folder opens in the desktop's own file
// manager, a saved query is run and its results shown there as a folder of links, an
// application is started, and any other file opens in the preferred application of its
// type (the file's own preferred application first). Only a file without a type goes to the
// desktop's opener: a typed file keeps its data in attributes, which a desktop program
// would show as an empty file, so a typed file that no application opens is reported in
// an alert instead.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Alert.h"
#include "Application.h"
#include "BootNamespace.h"
#include "Entry.h"
#include "HandOff.h"
#include "HostFolders.h"
#include "InterfaceTesting.h"
#include "Mime.h"
#include "MimeType.h"
#include "Node.h"
#include "NodeInfo.h"
#include "Query.h"
#include "Roster.h"
#include "Volume.h"
#include "VolumeRoster.h"
#include "fs_attr.h"

namespace {

const char kWho[] = "Tracker";
const char kQueryAttribute[] = "_trk/qrystr";
const char kResultsFolder[] = "/boot/var/tmp/Tracker/queries";
const off_t kMaxPredicate = 64 * 1024;

// What could not be opened, for the alert at the end.
std::vector<std::string> sProblems;

std::string Leaf(const std::string& path)
{
	return path.substr(path.rfind('/') + 1);
}

bool ReadString(const BNode& node, const char* name, std::string* value)
{
	attr_info info;
	if (node.GetAttrInfo(name, &info) != B_OK || info.size <= 0 || info.size > kMaxPredicate)
		return false;
	std::string buffer(size_t(info.size), '\0');
	ssize_t got = node.ReadAttr(name, B_STRING_TYPE, 0, buffer.data(), buffer.size());
	if (got <= 0)
		return false;
	buffer.resize(strnlen(buffer.data(), size_t(got)));
	*value = buffer;
	return true;
}

bool IsExecutable(const std::string& host)
{
	struct stat info;
	return stat(host.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR) != 0
		&& access(host.c_str(), X_OK) == 0;
}

int OpenFolder(const std::string& host)
{
	return handoff::HandToDesktop(kWho, "xdg-open", {host});
}

// Empties the results folder of the links an earlier run left; nothing else is touched.
void RemoveOldLinks(const std::string& folder)
{
	std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
	if (!dir)
		return;
	std::vector<std::string> links;
	while (dirent* item = readdir(dir.get())) {
		std::string path = folder + "/" + item->d_name;
		struct stat info;
		if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
			links.push_back(path);
	}
	for (const std::string& link : links)
		unlink(link.c_str());
}

int RunQuery(const std::string& path, const std::string& predicate)
{
	std::string name = path.substr(path.rfind('/') + 1);
	BVolumeRoster volumes;
	BVolume volume;
	BQuery query;
	status_t status = volumes.GetBootVolume(&volume);
	if (status == B_OK)
		status = query.SetVolume(&volume);
	if (status == B_OK)
		status = query.SetPredicate(predicate.c_str());
	if (status == B_OK)
		status = query.Fetch();
	if (status != B_OK) {
		fprintf(stderr, "%s: query %s (%s): %s\n", kWho, path.c_str(), predicate.c_str(),
			strerror_b(status));
		return 1;
	}
	std::string folder = layer::HostPath(std::string(kResultsFolder) + "/" + name);
	if (layer::MakeFolders(folder, 0700) != B_OK) {
		fprintf(stderr, "%s: cannot make %s: %s\n", kWho, folder.c_str(), strerror(errno));
		return 1;
	}
	RemoveOldLinks(folder);
	printf("Query %s: %s\n", name.c_str(), predicate.c_str());
	std::set<std::string> used;
	int count = 0;
	entry_ref ref;
	while (query.GetNextRef(&ref) == B_OK) {
		printf("  %s\n", ref.Path());
		count++;
		std::string leaf = ref.name != nullptr && ref.name[0] != '\0' ? ref.name : "entry";
		std::string link = leaf;
		for (int n = 2; used.count(link) != 0; n++)
			link = leaf + " (" + std::to_string(n) + ")";
		used.insert(link);
		std::string target = layer::HostPath(ref.Path());
		if (symlink(target.c_str(), (folder + "/" + link).c_str()) != 0)
			fprintf(stderr, "%s: cannot link %s: %s\n", kWho, target.c_str(), strerror(errno));
	}
	printf("%d found\n", count);
	return OpenFolder(folder);
}

std::string PreferredApp(const BNodeInfo& info, const char* type)
{
	char signature[B_MIME_TYPE_LENGTH];
	if (info.GetPreferredApp(signature) == B_OK && BMimeType::IsValid(signature))
		return signature;
	if (type != nullptr && BMimeType(type).GetPreferredApp(signature) == B_OK)
		return signature;
	return "";
}

// The file goes as a ref, which an application of the layer receives in RefsReceived (or,
// when it runs already, as a message), and as the one argument for any other program.
int Launch(const std::string& signature, const std::string& path)
{
	entry_ref ref;
	status_t status = get_ref_for_path(path.c_str(), &ref);
	const char* arguments[] = {path.c_str()};
	if (status == B_OK)
		status = be_roster->Launch(&ref, 1, arguments);
	if (status != B_OK && status != B_ALREADY_RUNNING) {
		fprintf(stderr, "%s: cannot open %s in %s: %s\n", kWho, path.c_str(), signature.c_str(),
			strerror_b(status));
		sProblems.push_back("\"" + Leaf(path) + "\" could not be opened in " + signature + ": "
			+ strerror_b(status) + ".");
		return 1;
	}
	return 0;
}

int Open(const std::string& argument)
{
	std::string path = handoff::PlatformPathOf(argument);
	std::string host = layer::HostPath(path);
	struct stat info;
	if (path.empty() || stat(host.c_str(), &info) != 0) {
		fprintf(stderr, "%s: %s: %s\n", kWho, argument.c_str(), strerror(errno != 0 ? errno : ENOENT));
		return 1;
	}
	if (S_ISDIR(info.st_mode))
		return OpenFolder(host);

	BNode node(path.c_str());
	if (node.InitCheck() != B_OK) {
		fprintf(stderr, "%s: %s: %s\n", kWho, path.c_str(), strerror_b(node.InitCheck()));
		return 1;
	}
	std::string predicate;
	if (ReadString(node, kQueryAttribute, &predicate))
		return RunQuery(path, predicate);

	BNodeInfo nodeInfo(&node);
	char type[B_MIME_TYPE_LENGTH] = "";
	bool hasType = nodeInfo.GetType(type) == B_OK && type[0] != '\0';
	if (!hasType && !IsExecutable(host)) {
		// A downloaded file carries no type: it gets one from its contents or its name.
		update_mime_info(path.c_str(), 0, 1, 0);
		hasType = nodeInfo.GetType(type) == B_OK && type[0] != '\0';
	}
	if (hasType ? strcasecmp(type, B_APP_MIME_TYPE) == 0 : IsExecutable(host)) {
		entry_ref ref;
		status_t status = get_ref_for_path(path.c_str(), &ref);
		if (status == B_OK)
			status = be_roster->Launch(&ref);
		if (status != B_OK && status != B_ALREADY_RUNNING) {
			fprintf(stderr, "%s: cannot start %s: %s\n", kWho, path.c_str(), strerror_b(status));
			return 1;
		}
		return 0;
	}

	std::string signature = PreferredApp(nodeInfo, hasType ? type : nullptr);
	if (signature.empty() || strcasecmp(signature.c_str(), handoff::kTrackerSignature) == 0) {
		// An ordinary file no application claims goes to the desktop, which knows those.
		if (!hasType)
			return handoff::HandToDesktop(kWho, "xdg-open", {host});
		fprintf(stderr, "%s: no application is registered to open %s (%s)\n", kWho,
			path.c_str(), type);
		sProblems.push_back("No application is registered to open \"" + Leaf(path)
			+ "\", a file of type " + type + ".");
		return 1;
	}
	return Launch(signature, path);
}

// One alert for everything that could not be opened. On a headless display nobody can
// answer it, so there it is only shown.
void ShowProblems()
{
	if (sProblems.empty())
		return;
	std::string text;
	for (const std::string& problem : sProblems)
		text += (text.empty() ? "" : "\n\n") + problem;
	BApplication app(handoff::kTrackerSignature);
	auto* alert = new BAlert(kWho, text.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL,
		B_WARNING_ALERT);
	if (layer::IsHeadlessDisplay()) {
		alert->Go(nullptr);
		if (alert->Lock())
			alert->Quit();
	} else {
		alert->Go();
	}
}

}  // namespace

int main(int argc, char** argv)
{
	if (argc < 2) {
		fprintf(stderr, "usage: Tracker <path>...\n");
		return 2;
	}
	int result = 0;
	for (int i = 1; i < argc; i++)
		result |= Open(argv[i]);
	ShowProblems();
	return result;
}
