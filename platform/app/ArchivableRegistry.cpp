/*
 * Keeps a process-wide table from class names to the functions that instantiate them, and loads
 * add-ons that supply more classes. Find tries explicit registrations first, then looks up the
 * mangled Instantiate symbol in loaded add-ons and in the process. LoadAddOn turns an application
 * signature into an executable path through the type database and opens it once it has checked
 * that it is a regular file. One mutex guards the maps and the id counter.
 */
#include "ArchivableRegistry.h"

#include <cctype>
#include <strings.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include "BootNamespace.h"
#include "Diagnostics.h"
#include "EntryRef.h"
#include "MimeType.h"

namespace layer {

namespace {

// The symbol of `static BArchivable* <className>::Instantiate(BMessage*)` for a class at
// namespace scope; nested names are not looked up this way.
std::string InstantiateSymbol(const char* className)
{
	// The numbers are name lengths, as the Itanium C++ ABI mangles them: "BView" gives
	// "_ZN5BView11InstantiateEP8BMessage". An empty string means the name cannot be looked up.
	std::string name = className;
	if (name.empty() || name.find(':') != std::string::npos)
		return "";
	for (char c : name) {
		if (!isalnum(static_cast<unsigned char>(c)) && c != '_')
			return "";
	}
	return "_ZN" + std::to_string(name.size()) + name + "11InstantiateEP8BMessage";
}

}  // namespace

ArchivableRegistry::Image::~Image()
{
	// The image owns its handle, so function pointers found in it must not be used after this.
	if (handle != nullptr)
		dlclose(handle);
}

ArchivableRegistry& ArchivableRegistry::Default()
{
	static ArchivableRegistry sRegistry;
	return sRegistry;
}

void ArchivableRegistry::Add(const char* className, instantiation_func function)
{
	if (className == nullptr || function == nullptr)
		return;
	std::lock_guard<std::mutex> guard(fLock);
	fClasses[className] = function;
}

void ArchivableRegistry::Remove(const char* className, instantiation_func function)
{
	if (className == nullptr)
		return;
	std::lock_guard<std::mutex> guard(fLock);
	auto found = fClasses.find(className);
	// The function must match too, so removing an old registration leaves a newer one under the
	// same name in place.
	if (found != fClasses.end() && found->second == function)
		fClasses.erase(found);
}

instantiation_func ArchivableRegistry::Find(const char* className, image_id* image)
{
	if (className == nullptr)
		return nullptr;
	std::lock_guard<std::mutex> guard(fLock);
	auto found = fClasses.find(className);
	if (found != fClasses.end())
		return found->second;
	std::string symbol = InstantiateSymbol(className);
	if (symbol.empty())
		return nullptr;
	// Add-ons are opened with RTLD_LOCAL, which hides their symbols from RTLD_DEFAULT, so each
	// handle is asked in turn. `image` is written only for a hit here.
	for (auto& [id, loaded] : fImages) {
		if (void* address = dlsym(loaded->handle, symbol.c_str())) {
			if (image != nullptr)
				*image = id;
			return reinterpret_cast<instantiation_func>(address);
		}
	}
	if (void* address = dlsym(RTLD_DEFAULT, symbol.c_str()))
		return reinterpret_cast<instantiation_func>(address);
	return nullptr;
}

status_t ArchivableRegistry::LoadAddOn(const char* signature, image_id* image)
{
	if (signature == nullptr || !BMimeType::IsValid(signature)
		|| strncasecmp(signature, "application/", 12) != 0)
		return B_BAD_VALUE;
	{
		// This lock ends before dlopen, which runs the add-on's static constructors; one that
		// called Add would otherwise block on fLock.
		std::lock_guard<std::mutex> guard(fLock);
		auto loaded = fImageBySignature.find(signature);
		if (loaded != fImageBySignature.end()) {
			if (image != nullptr)
				*image = loaded->second;
			return B_OK;
		}
	}
	entry_ref ref;
	BMimeType type(signature);
	if (type.GetAppHint(&ref) != B_OK || ref.Path()[0] == '\0')
		return B_LAUNCH_FAILED_APP_NOT_FOUND;
	std::string path = HostPath(ref.Path());
	struct stat info;
	if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
		return B_ENTRY_NOT_FOUND;
	void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
	if (handle == nullptr) {
		diag_printf("add-on %s: %s\n", signature, dlerror());
		return B_LAUNCH_FAILED_EXECUTABLE;
	}
	std::lock_guard<std::mutex> guard(fLock);
	image_id id = fNextImage++;
	fImages[id] = std::unique_ptr<Image>(new Image{handle});
	fImageBySignature[signature] = id;
	if (image != nullptr)
		*image = id;
	return B_OK;
}

}  // namespace layer
