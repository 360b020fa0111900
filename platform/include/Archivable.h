#ifndef _ARCHIVABLE_H
#define _ARCHIVABLE_H

#include "SupportDefs.h"

class BMessage;

typedef int32 image_id;

// An object that can store itself in a message and be made again from it. Archive adds the
// class name under "class" (the most derived class first, as each class adds its own).
class BArchivable {
public:
	BArchivable();
	explicit BArchivable(BMessage* from);
	virtual ~BArchivable();

	virtual status_t Archive(BMessage* into, bool deep = true) const;
	static BArchivable* Instantiate(BMessage* from);

	virtual status_t Perform(perform_code d, void* arg);
};

typedef BArchivable* (*instantiation_func)(BMessage*);

// Makes an object from an archive: the class named by the first "class" value among the
// classes known to the process, else from the add-on that "add_on" names by signature. An
// add-on is only ever the executable registered for that signature in the type database.
BArchivable* instantiate_object(BMessage* from, image_id* id);
BArchivable* instantiate_object(BMessage* from);

// True when `className` is among the archive's "class" values.
bool validate_instantiation(BMessage* from, const char* className);

instantiation_func find_instantiation_func(const char* className, const char* signature);
instantiation_func find_instantiation_func(const char* className);
instantiation_func find_instantiation_func(BMessage* archive);

namespace layer {

// Makes a class known to instantiate_object by name. A static instance in the file that
// defines the class is enough; an add-on's instances register when it is loaded.
class ArchivableRegistration {
public:
	ArchivableRegistration(const char* className, instantiation_func function);
	~ArchivableRegistration();

	ArchivableRegistration(const ArchivableRegistration&) = delete;
	ArchivableRegistration& operator=(const ArchivableRegistration&) = delete;

private:
	const char* fClassName;
	instantiation_func fFunction;
};

}  // namespace layer

#endif
