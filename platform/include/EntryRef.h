#ifndef _ENTRY_REF_H
#define _ENTRY_REF_H

#include <string>

#include "SupportDefs.h"

// A reference to an entry of the /boot namespace. The layer identifies an entry by its
// platform path (for example "/boot/home/events/Dentist"), which survives being sent to
// another process; device and directory are informative only.
struct entry_ref {
	entry_ref();
	entry_ref(dev_t device, ino_t directory, const char* name);
	entry_ref(const entry_ref& other);
	entry_ref& operator=(const entry_ref& other);
	~entry_ref();

	// Sets the leaf name; the path's last component follows it.
	status_t set_name(const char* name);

	bool operator==(const entry_ref& other) const;
	bool operator!=(const entry_ref& other) const { return !(*this == other); }

	// Layer: the platform path this ref stands for ("" when unset).
	const char* Path() const { return fPath.c_str(); }
	void SetPath(const char* platformPath);

	dev_t device;
	ino_t directory;
	char* name;  // leaf name, owned by the ref

private:
	std::string fPath;
};

#endif
