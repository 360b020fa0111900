#include "BootNamespace.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <mutex>

#include "HostFolders.h"
#include "LayerTesting.h"
#include "PathNames.h"

namespace {

struct DefaultRoots {
	std::string home;
	std::string settings;
	// The rest of /boot/home/config (the boot script, add-ons): out of sight, not ~/config.
	std::string config;
	std::string var;
	std::string system;
	std::string apps;
	std::string rest;
};

std::mutex sLock;
std::string sKey;
bool sHaveRoots = false;
std::shared_ptr<const DefaultRoots> sRoots;

std::string Env(const char* name)
{
	const char* value = getenv(name);
	return value != nullptr ? value : "";
}

std::string HomeFolder()
{
	std::string home = Env("HOME");
	if (!home.empty() && home[0] == '/')
		return storage::NormalizePath(home);
	struct passwd* entry = getpwuid(getuid());
	if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/')
		return storage::NormalizePath(entry->pw_dir);
	return "/";
}

// A folder only this user can enter: not a link, owned by us, mode 0700.
bool MakePrivateFolder(const std::string& path)
{
	if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
		return false;
	struct stat st;
	if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
		return false;
	if ((st.st_mode & 0777) != 0700 && chmod(path.c_str(), 0700) != 0)
		return false;
	return true;
}

DefaultRoots ComputeRoots()
{
	DefaultRoots roots;
	roots.home = HomeFolder();
	std::string config = Env("XDG_CONFIG_HOME");
	roots.settings = !config.empty() && config[0] == '/'
		? storage::NormalizePath(config) : storage::JoinPath(roots.home, ".config");
	roots.system = storage::JoinPath(roots.home, ".local/lib/orvane/system");
	roots.apps = storage::JoinPath(roots.home, ".local/lib/orvane/apps");
	roots.rest = storage::JoinPath(roots.home, ".local/share/orvane/boot");
	roots.config = storage::JoinPath(roots.home, ".local/share/orvane/config");

	std::string runtime = Env("XDG_RUNTIME_DIR");
	struct stat st;
	if (!runtime.empty() && runtime[0] == '/' && stat(runtime.c_str(), &st) == 0
		&& S_ISDIR(st.st_mode)) {
		roots.var = storage::JoinPath(storage::NormalizePath(runtime), "orvane");
	} else {
		roots.var = "/tmp/orvane-" + std::to_string(getuid());
	}
	if (!MakePrivateFolder(roots.var)) {
		// Someone else holds the name: keep our data where only we can reach it.
		roots.var = storage::JoinPath(roots.home, ".local/share/orvane/var");
		layer::MakeFolders(storage::ParentOf(roots.var), 0755);
		MakePrivateFolder(roots.var);
	}
	return roots;
}

// Shared, so that a mapping costs no copy of the folders' names.
std::shared_ptr<const DefaultRoots> Roots()
{
	std::string key = Env("HOME") + '\n' + Env("XDG_CONFIG_HOME") + '\n' + Env("XDG_RUNTIME_DIR");
	std::lock_guard<std::mutex> guard(sLock);
	if (!sHaveRoots || key != sKey) {
		sRoots = std::make_shared<const DefaultRoots>(ComputeRoots());
		sKey = key;
		sHaveRoots = true;
	}
	return sRoots;
}

void ResetRoots()
{
	std::lock_guard<std::mutex> guard(sLock);
	sHaveRoots = false;
}

struct HookRegistration {
	HookRegistration() { layer::AddResetHook(ResetRoots); }
} sHookRegistration;

std::string ComputeHermeticRoot(const char* raw)
{
	std::string root = raw;
	if (root[0] != '/') {
		// A relative root still keeps everything inside it, never in the real home.
		char cwd[4096];
		if (getcwd(cwd, sizeof(cwd)) == nullptr)
			return "/nonexistent-boot-root";
		root = std::string(cwd) + "/" + root;
	}
	return storage::NormalizePath(root);
}

// Every attribute call maps a path, so the normalised root is kept per thread for as long
// as BOOT_ROOT keeps its value. Empty when there is none.
const std::string& HermeticRoot()
{
	static const std::string kNone;
	const char* raw = getenv("BOOT_ROOT");
	if (raw == nullptr || *raw == '\0')
		return kNone;
	thread_local std::string sRaw;
	thread_local std::string sRoot;
	if (raw[0] != '/' || sRaw != raw) {
		sRoot = ComputeHermeticRoot(raw);
		sRaw = raw;
	}
	return sRoot;
}

// The host folder of /boot/var below a hermetic root. It holds the roster's sockets and the
// hand-offs' drafts, so it is made the user's alone; when someone else holds the name (a
// root shared with another user), the user gets a private one of their own beside it.
std::string HermeticVar(const std::string& root)
{
	thread_local std::string sRoot;
	thread_local std::string sVar;
	if (!sVar.empty() && sRoot == root)
		return sVar;
	std::string base = root == "/" ? std::string() : root;
	std::string var = base + "/var";
	if (!MakePrivateFolder(var)) {
		std::string own = base + "/var-" + std::to_string(getuid());
		if (!MakePrivateFolder(own))
			return var;  // nothing can be made here: calls below it fail on their own
		var = own;
	}
	sRoot = root;
	sVar = var;
	return var;
}

// Text after `prefix` when `path` is `prefix` or below it.
bool StripPrefix(const std::string& path, const std::string& prefix, std::string* rest)
{
	if (!storage::IsWithin(path, prefix))
		return false;
	*rest = prefix == "/" ? path : path.substr(prefix.size());
	if (prefix == "/" && path == "/")
		rest->clear();
	return true;
}

std::string Under(const std::string& root, const std::string& rest)
{
	if (rest.empty())
		return root;
	return root == "/" ? rest : root + rest;
}

}  // namespace

namespace layer {

std::string HostPath(const std::string& platformPath)
{
	if (platformPath.empty() || platformPath[0] != '/')
		return platformPath;
	if (!storage::IsNormalPath(platformPath))
		return HostPath(storage::NormalizePath(platformPath));
	// The platform also reaches its system folder as /system.
	if (storage::IsWithin(platformPath, "/system"))
		return HostPath("/boot/system" + platformPath.substr(7));
	if (!storage::IsWithin(platformPath, "/boot"))
		return platformPath;
	const std::string& root = HermeticRoot();
	if (!root.empty()) {
		if (root != "/" && storage::IsWithin(platformPath, "/boot/var"))
			return HermeticVar(root) + platformPath.substr(9);
		// The common case, built with one allocation.
		if (root == "/")
			return platformPath.size() == 5 ? root : platformPath.substr(5);
		std::string host;
		host.reserve(root.size() + platformPath.size() - 5);
		host.append(root).append(platformPath, 5, std::string::npos);
		return host;
	}

	const std::string& path = platformPath;
	std::string rest;
	std::shared_ptr<const DefaultRoots> roots = Roots();
	const std::pair<const char*, const std::string*> table[] = {
		{"/boot/home/config/settings", &roots->settings},
		{"/boot/home/config", &roots->config},
		{"/boot/home", &roots->home},
		{"/boot/var", &roots->var},
		{"/boot/system", &roots->system},
		{"/boot/apps", &roots->apps},
	};
	for (const auto& [prefix, target] : table) {
		if (StripPrefix(path, prefix, &rest))
			return Under(*target, rest);
	}
	StripPrefix(path, "/boot", &rest);
	return Under(roots->rest, rest);
}

bool PlatformPath(const std::string& hostPath, std::string* platformPath)
{
	if (hostPath.empty() || hostPath[0] != '/')
		return false;
	if (!storage::IsNormalPath(hostPath))
		return PlatformPath(storage::NormalizePath(hostPath), platformPath);
	const std::string& path = hostPath;
	const std::string& root = HermeticRoot();
	if (!root.empty()) {
		if (!storage::IsWithin(path, root))
			return false;
		std::string rest;
		if (root != "/" && StripPrefix(path, HermeticVar(root), &rest)) {
			*platformPath = "/boot/var" + rest;
			return true;
		}
		if (root == "/")
			*platformPath = path == "/" ? std::string("/boot") : "/boot" + path;
		else
			platformPath->assign("/boot").append(path, root.size(), std::string::npos);
		return true;
	}

	std::string rest;
	std::shared_ptr<const DefaultRoots> roots = Roots();
	const std::pair<const std::string*, const char*> table[] = {
		{&roots->settings, "/boot/home/config/settings"},
		{&roots->config, "/boot/home/config"},
		{&roots->home, "/boot/home"},
		{&roots->var, "/boot/var"},
		{&roots->system, "/boot/system"},
		{&roots->apps, "/boot/apps"},
		{&roots->rest, "/boot"},
	};
	// The most specific mapping wins; a name that does not lead back here is not one.
	size_t best = 0;
	std::string found;
	for (const auto& [host, prefix] : table) {
		if (host->size() >= best && StripPrefix(path, *host, &rest)) {
			std::string candidate = prefix + rest;
			if (HostPath(candidate) == path) {
				best = host->size();
				found = candidate;
			}
		}
	}
	if (found.empty())
		return false;
	*platformPath = found;
	return true;
}

}  // namespace layer
