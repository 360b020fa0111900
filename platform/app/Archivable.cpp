/*
 * Stores the class name of an object in its archive and finds the function that makes an object
 * from such a name. Archive writes the name under "class"; instantiate_object and
 * find_instantiation_func look it up in the registry, loading the add-on named in the archive or
 * by the caller when the class is not known yet. ArchivableRegistration objects fill that
 * registry.
 */
#include "Archivable.h"

#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

#include "ArchivableRegistry.h"
#include "Message.h"

namespace {

// __cxa_demangle allocates its result with malloc, hence free as the deleter. If it fails, the
// mangled name is used.
std::string ClassName(const std::type_info& type)
{
	int status = 0;
	std::unique_ptr<char, decltype(&free)> demangled(
		abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &free);
	return status == 0 && demangled != nullptr ? demangled.get() : type.name();
}

}  // namespace

BArchivable::BArchivable() = default;

BArchivable::BArchivable(BMessage*)
{
}

BArchivable::~BArchivable() = default;

status_t BArchivable::Archive(BMessage* into, bool) const
{
	if (into == nullptr)
		return B_BAD_VALUE;
	// The most derived class comes first, as every class's Archive calls its base first.
	std::string name = ClassName(typeid(*this));
	// typeid gives the dynamic type, so Archive yields the same name at whichever level it is
	// called. An equal first entry is not added again.
	const char* existing = nullptr;
	if (into->FindString("class", &existing) == B_OK && existing != nullptr
		&& name == existing)
		return B_OK;
	return into->AddString("class", name.c_str());
}

BArchivable* BArchivable::Instantiate(BMessage*)
{
	return nullptr;
}

status_t BArchivable::Perform(perform_code, void*)
{
	return B_ERROR;
}

BArchivable* instantiate_object(BMessage* from, image_id* id)
{
	// Set in advance, so every failure below leaves -1 behind.
	if (id != nullptr)
		*id = -1;
	if (from == nullptr)
		return nullptr;
	const char* className = nullptr;
	if (from->FindString("class", &className) != B_OK || className == nullptr)
		return nullptr;
	layer::ArchivableRegistry& registry = layer::ArchivableRegistry::Default();
	image_id image = -1;
	instantiation_func function = registry.Find(className, &image);
	if (function == nullptr) {
		const char* signature = nullptr;
		if (from->FindString("add_on", &signature) != B_OK || signature == nullptr)
			return nullptr;
		if (registry.LoadAddOn(signature, &image) != B_OK)
			return nullptr;
		// Loading may have registered the class, so the same lookup is made again; an add-on
		// without it ends in null.
		function = registry.Find(className, &image);
		if (function == nullptr)
			return nullptr;
	}
	if (id != nullptr)
		*id = image;
	return function(from);
}

BArchivable* instantiate_object(BMessage* from)
{
	return instantiate_object(from, nullptr);
}

// Any "class" entry may match, not just the first, so an archive also passes for a base class that
// it names.
bool validate_instantiation(BMessage* from, const char* className)
{
	if (from == nullptr || className == nullptr)
		return false;
	const char* value = nullptr;
	for (int32 index = 0; from->FindString("class", index, &value) == B_OK; index++) {
		if (value != nullptr && strcmp(value, className) == 0)
			return true;
	}
	return false;
}

instantiation_func find_instantiation_func(const char* className, const char* signature)
{
	instantiation_func function = layer::ArchivableRegistry::Default().Find(className, nullptr);
	if (function != nullptr || signature == nullptr)
		return function;
	if (layer::ArchivableRegistry::Default().LoadAddOn(signature, nullptr) != B_OK)
		return nullptr;
	return layer::ArchivableRegistry::Default().Find(className, nullptr);
}

instantiation_func find_instantiation_func(const char* className)
{
	return find_instantiation_func(className, nullptr);
}

instantiation_func find_instantiation_func(BMessage* archive)
{
	if (archive == nullptr)
		return nullptr;
	const char* className = nullptr;
	const char* signature = nullptr;
	if (archive->FindString("class", &className) != B_OK)
		return nullptr;
	archive->FindString("add_on", &signature);
	return find_instantiation_func(className, signature);
}

namespace layer {

ArchivableRegistration::ArchivableRegistration(const char* className,
	instantiation_func function)
	: fClassName(className), fFunction(function)
{
	ArchivableRegistry::Default().Add(className, function);
}

// Takes the entry out again, so that Find does not return a function whose code is going away with
// its image.
ArchivableRegistration::~ArchivableRegistration()
{
	ArchivableRegistry::Default().Remove(fClassName, fFunction);
}

}  // namespace layer
