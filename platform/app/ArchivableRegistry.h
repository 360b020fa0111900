#ifndef ORV_APP_ARCHIVABLE_REGISTRY_H
#define ORV_APP_ARCHIVABLE_REGISTRY_H

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Archivable.h"

namespace layer {

// The classes that archives can name, and the add-ons loaded for them.
class ArchivableRegistry {
public:
	static ArchivableRegistry& Default();

	void Add(const char* className, instantiation_func function);
	void Remove(const char* className, instantiation_func function);
	// Registered classes first, then classes exported by the process or a loaded add-on.
	instantiation_func Find(const char* className, image_id* image);

	// Loads the executable registered for `signature` in the type database as an add-on.
	// Nothing else is ever loaded: not a path, not an unregistered signature.
	status_t LoadAddOn(const char* signature, image_id* image);

	ArchivableRegistry(const ArchivableRegistry&) = delete;
	ArchivableRegistry& operator=(const ArchivableRegistry&) = delete;

private:
	struct Image {
		void* handle;
		~Image();
	};

	ArchivableRegistry() = default;

	std::mutex fLock;
	std::map<std::string, instantiation_func> fClasses;
	std::map<image_id, std::unique_ptr<Image>> fImages;
	std::map<std::string, image_id> fImageBySignature;
	image_id fNextImage = 1;
};

}  // namespace layer

#endif
