#ifndef _MIME_TYPE_H
#define _MIME_TYPE_H

#include <string>

#include "EntryRef.h"
#include "Mime.h"
#include "SupportDefs.h"

class BBitmap;
class BMessage;

enum app_verb {
	B_OPEN = 0
};

// The type of executables, and of the file manager's own kinds of entries.
#define B_APP_MIME_TYPE "application/x-vnd.Be-elfexecutable"
#define B_DIRECTORY_MIME_TYPE "application/x-vnd.Be-directory"
#define B_QUERY_MIME_TYPE "application/x-vnd.Be-query"
#define B_FILE_MIME_TYPE "application/octet-stream"

// One type of the user's type database. Types compare without regard to case. Setting a
// property of a type that is not installed installs it.
class BMimeType {
public:
	BMimeType();
	explicit BMimeType(const char* type);
	virtual ~BMimeType();

	status_t SetTo(const char* type);
	void Unset();
	status_t InitCheck() const;

	// The type as given ("" when unset).
	const char* Type() const;
	bool IsValid() const;
	static bool IsValid(const char* type);
	bool IsSupertypeOnly() const;
	status_t GetSupertype(BMimeType* supertype) const;
	bool operator==(const BMimeType& other) const;
	bool operator==(const char* type) const;

	status_t Install();
	status_t Delete();
	bool IsInstalled() const;

	// Buffers hold B_MIME_TYPE_LENGTH bytes.
	status_t GetShortDescription(char* description) const;
	status_t SetShortDescription(const char* description);
	status_t GetLongDescription(char* description) const;
	status_t SetLongDescription(const char* description);

	status_t GetPreferredApp(char* signature, app_verb verb = B_OPEN) const;
	status_t SetPreferredApp(const char* signature, app_verb verb = B_OPEN);

	// The executable of an application signature.
	status_t GetAppHint(entry_ref* ref) const;
	status_t SetAppHint(const entry_ref* ref);

	// "extensions": one string each.
	status_t GetFileExtensions(BMessage* extensions) const;
	status_t SetFileExtensions(const BMessage* extensions);

	// The columns of the type: "attr:public_name", "attr:name", "attr:type", "attr:viewable",
	// "attr:editable", "attr:width", "attr:alignment", "attr:extra", one value per column.
	status_t GetAttrInfo(BMessage* info) const;
	status_t SetAttrInfo(const BMessage* info);

	// The bitmap icons; these two belong to the interface layer, which has bitmaps.
	status_t GetIcon(BBitmap* icon, icon_size which) const;
	status_t SetIcon(const BBitmap* icon, icon_size which);

	// The vector icon. GetIcon hands over a buffer from new[] that the caller deletes.
	status_t GetIcon(uint8** data, size_t* size) const;
	status_t SetIcon(const uint8* data, size_t size);

	// Layer: the pixels of a bitmap icon, which*which bytes of the 8-bit palette.
	// Null bits or a zero length remove the icon; any other length is B_BAD_VALUE.
	status_t GetIconBits(std::string* bits, icon_size which) const;
	status_t SetIconBits(const void* bits, size_t length, icon_size which);

	// Every installed type, as "types" strings; supertypes as "super_types".
	static status_t GetInstalledTypes(BMessage* types);
	static status_t GetInstalledTypes(const char* supertype, BMessage* subtypes);
	static status_t GetInstalledSupertypes(BMessage* supertypes);

private:
	BMimeType(const BMimeType&) = delete;
	BMimeType& operator=(const BMimeType&) = delete;

	std::string fType;
	status_t fStatus;
};

namespace layer {

// Registers an application signature with its executable (a platform path): the signature's
// application hint is the executable and the signature is its own preferred application.
status_t RegisterApplication(const char* signature, const char* executablePath,
	const char* shortDescription = nullptr);

}  // namespace layer

#endif
