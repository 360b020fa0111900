/*
 * Implements the type object as a layer over MimeDatabase. An object holds a name and a status but
 * no properties: getters read the stored entry afresh, and setters hand a change to
 * MimeDatabase::Update. SetTo checks the name and keeps its spelling in fType; it is lower-cased
 * on the way to the database, which expects such keys, and setters pass the given spelling along
 * for a new entry. Until SetTo succeeds, the property methods return fStatus and touch nothing.
 */
#include "MimeType.h"

#include <cstring>

#include "Message.h"
#include "MimeDatabase.h"

namespace {

// The slash is in this set, so a name with a second slash fails when its subtype part is checked.
const char kSpecials[] = "()<>@,;:\\\"/[]?=";

bool IsTokenChar(char c)
{
	unsigned char u = static_cast<unsigned char>(c);
	// strchr would also find the terminator for a NUL character, but the range test has ruled that
	// out before. Control characters, space and bytes of 0x7f and above are refused.
	return u > 0x20 && u < 0x7f && strchr(kSpecials, c) == nullptr;
}

// A part of a type is also a file name of the database, so it may not begin with a dot.
bool IsValidPart(const char* start, size_t length)
{
	if (length == 0 || start[0] == '.')
		return false;
	for (size_t i = 0; i < length; i++) {
		if (!IsTokenChar(start[i]))
			return false;
	}
	return true;
}

// Changes ASCII letters alone and ignores the locale, so a name gives the same database key
// everywhere.
std::string Lower(const std::string& text)
{
	std::string out = text;
	for (char& c : out) {
		if (c >= 'A' && c <= 'Z')
			c = char(c - 'A' + 'a');
	}
	return out;
}

// An empty field is reported as not found, so a text set to "" and one that was not set look the
// same to the caller.
status_t CopyOut(const std::string& value, char* buffer)
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	if (value.empty())
		return B_ENTRY_NOT_FOUND;
	// An entry read from disk may hold more text than the setters accept; it is cut to leave room
	// for the terminator.
	size_t length = std::min(value.size(), size_t(B_MIME_TYPE_LENGTH - 1));
	memcpy(buffer, value.data(), length);
	buffer[length] = '\0';
	return B_OK;
}

// The terminator has to fit as well. strnlen stops at the limit, so an unterminated text is not
// scanned beyond it.
bool FitsBuffer(const char* text)
{
	return text != nullptr && strnlen(text, B_MIME_TYPE_LENGTH) < B_MIME_TYPE_LENGTH;
}

// One text field of a type's entry, read into a caller's B_MIME_TYPE_LENGTH buffer.
status_t ReadField(const std::string& type, std::string MimeEntry::*field, char* buffer)
{
	// The member pointer picks the field, so one function serves both descriptions and the
	// preferred application. The buffer is left alone when the read fails.
	MimeEntry entry;
	status_t status = MimeDatabase::Read(Lower(type), &entry);
	return status != B_OK ? status : CopyOut(entry.*field, buffer);
}

// `text` may not be null; the callers check that. The change holds its own copy because inside an
// open group it runs later, when the caller's text may be gone.
status_t WriteField(const std::string& type, std::string MimeEntry::*field, const char* text)
{
	std::string value = text;
	return MimeDatabase::Update(Lower(type), type, [field, value](MimeEntry& entry) {
		entry.*field = value;
		return B_OK;
	});
}

// Stops at the first failure, with the earlier strings already in the message.
status_t AddStrings(BMessage* message, const char* name, const std::vector<std::string>& values)
{
	for (const std::string& value : values) {
		status_t status = message->AddString(name, value.c_str());
		if (status != B_OK)
			return status;
	}
	return B_OK;
}

}  // namespace

BMimeType::BMimeType()
	: fStatus(B_NO_INIT)
{
}

BMimeType::BMimeType(const char* type)
	: fStatus(B_NO_INIT)
{
	SetTo(type);
}

BMimeType::~BMimeType() = default;

status_t BMimeType::SetTo(const char* type)
{
	// Clearing first means that a refused name leaves no old type behind.
	Unset();
	if (type == nullptr)
		return fStatus = B_BAD_VALUE;
	if (!IsValid(type))
		return fStatus = B_BAD_VALUE;
	fType = type;
	return fStatus = B_OK;
}

void BMimeType::Unset()
{
	fType.clear();
	fStatus = B_NO_INIT;
}

status_t BMimeType::InitCheck() const
{
	return fStatus;
}

const char* BMimeType::Type() const
{
	return fType.c_str();
}

bool BMimeType::IsValid() const
{
	return fStatus == B_OK;
}

// Accepts a supertype alone or a supertype and subtype. "text" and "text/plain" pass; "text/",
// "/plain" and "a/b/c" do not.
bool BMimeType::IsValid(const char* type)
{
	if (type == nullptr)
		return false;
	size_t length = strnlen(type, B_MIME_TYPE_LENGTH);
	if (length >= B_MIME_TYPE_LENGTH)
		return false;
	const char* slash = static_cast<const char*>(memchr(type, '/', length));
	if (slash == nullptr)
		return IsValidPart(type, length);
	// For "text/plain" the length is 10 and superLength is 4, which leaves 10 - 4 - 1 = 5
	// characters after the slash.
	size_t superLength = size_t(slash - type);
	return IsValidPart(type, superLength)
		&& IsValidPart(slash + 1, length - superLength - 1);
}

bool BMimeType::IsSupertypeOnly() const
{
	return fStatus == B_OK && fType.find('/') == std::string::npos;
}

status_t BMimeType::GetSupertype(BMimeType* supertype) const
{
	if (supertype == nullptr)
		return B_BAD_VALUE;
	// The result is unset before the checks, so a failure does not leave a former type in it. A
	// type that is itself a supertype gives B_BAD_VALUE.
	supertype->Unset();
	if (fStatus != B_OK)
		return fStatus;
	if (IsSupertypeOnly())
		return B_BAD_VALUE;
	return supertype->SetTo(fType.substr(0, fType.find('/')).c_str());
}

// Case does not matter. An object without a valid type equals nothing, not even itself.
bool BMimeType::operator==(const BMimeType& other) const
{
	return fStatus == B_OK && other.fStatus == B_OK && Lower(fType) == Lower(other.fType);
}

bool BMimeType::operator==(const char* type) const
{
	return fStatus == B_OK && type != nullptr && Lower(fType) == Lower(type);
}

status_t BMimeType::Install()
{
	if (fStatus != B_OK)
		return fStatus;
	return MimeDatabase::Install(Lower(fType), fType);
}

status_t BMimeType::Delete()
{
	if (fStatus != B_OK)
		return fStatus;
	return MimeDatabase::Remove(Lower(fType));
}

bool BMimeType::IsInstalled() const
{
	return fStatus == B_OK && MimeDatabase::IsInstalled(Lower(fType));
}

// The buffer must have room for B_MIME_TYPE_LENGTH bytes, as for the other text getters.
status_t BMimeType::GetShortDescription(char* description) const
{
	if (fStatus != B_OK)
		return fStatus;
	return ReadField(fType, &MimeEntry::shortDescription, description);
}

// An empty text is accepted and in effect clears the field, since reading it then gives
// B_ENTRY_NOT_FOUND. Null is refused.
status_t BMimeType::SetShortDescription(const char* description)
{
	if (fStatus != B_OK)
		return fStatus;
	if (!FitsBuffer(description))
		return B_BAD_VALUE;
	return WriteField(fType, &MimeEntry::shortDescription, description);
}

status_t BMimeType::GetLongDescription(char* description) const
{
	if (fStatus != B_OK)
		return fStatus;
	return ReadField(fType, &MimeEntry::longDescription, description);
}

status_t BMimeType::SetLongDescription(const char* description)
{
	if (fStatus != B_OK)
		return fStatus;
	if (!FitsBuffer(description))
		return B_BAD_VALUE;
	return WriteField(fType, &MimeEntry::longDescription, description);
}

// The verb is ignored: a type has one preferred application for all verbs.
status_t BMimeType::GetPreferredApp(char* signature, app_verb) const
{
	if (fStatus != B_OK)
		return fStatus;
	return ReadField(fType, &MimeEntry::preferredApp, signature);
}

// A signature must itself be a valid type name, so null and the empty text are refused.
status_t BMimeType::SetPreferredApp(const char* signature, app_verb)
{
	if (fStatus != B_OK)
		return fStatus;
	if (signature == nullptr || !IsValid(signature))
		return B_BAD_VALUE;
	return WriteField(fType, &MimeEntry::preferredApp, signature);
}

status_t BMimeType::GetAppHint(entry_ref* ref) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (ref == nullptr)
		return B_BAD_VALUE;
	MimeEntry entry;
	status_t status = MimeDatabase::Read(Lower(fType), &entry);
	if (status != B_OK)
		return status;
	if (entry.appHint.empty())
		return B_ENTRY_NOT_FOUND;
	*ref = entry_ref();
	ref->SetPath(entry.appHint.c_str());
	return B_OK;
}

// Null clears the hint, stored as an empty path. A given ref must have an absolute path.
status_t BMimeType::SetAppHint(const entry_ref* ref)
{
	if (fStatus != B_OK)
		return fStatus;
	std::string value;
	if (ref != nullptr) {
		value = ref->Path();
		if (value.empty() || value[0] != '/')
			return B_BAD_VALUE;
	}
	return MimeDatabase::Update(Lower(fType), fType, [value](MimeEntry& entry) {
		entry.appHint = value;
		return B_OK;
	});
}

// A stored empty list gives B_OK and an empty message; B_ENTRY_NOT_FOUND means that no list is
// stored.
status_t BMimeType::GetFileExtensions(BMessage* extensions) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (extensions == nullptr)
		return B_BAD_VALUE;
	MimeEntry entry;
	status_t status = MimeDatabase::Read(Lower(fType), &entry);
	if (status != B_OK)
		return status;
	if (!entry.hasExtensions)
		return B_ENTRY_NOT_FOUND;
	// Emptied after the checks, so the caller's message keeps its contents when there is nothing
	// to return.
	extensions->MakeEmpty();
	return AddStrings(extensions, "extensions", entry.extensions);
}

// Replaces the whole list. Null removes it, while a message without "extensions" stores an empty
// list that counts as present.
status_t BMimeType::SetFileExtensions(const BMessage* extensions)
{
	if (fStatus != B_OK)
		return fStatus;
	std::vector<std::string> values;
	if (extensions != nullptr) {
		const char* value = nullptr;
		for (int32 i = 0; extensions->FindString("extensions", i, &value) == B_OK; i++)
			values.push_back(value);
	}
	bool present = extensions != nullptr;
	return MimeDatabase::Update(Lower(fType), fType, [values, present](MimeEntry& entry) {
		entry.extensions = values;
		entry.hasExtensions = present;
		return B_OK;
	});
}

status_t BMimeType::GetAttrInfo(BMessage* info) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (info == nullptr)
		return B_BAD_VALUE;
	MimeEntry entry;
	status_t status = MimeDatabase::Read(Lower(fType), &entry);
	if (status != B_OK)
		return status;
	if (!entry.hasAttrInfo)
		return B_ENTRY_NOT_FOUND;
	info->MakeEmpty();
	for (const MimeAttrField& field : entry.attrInfo) {
		for (const MimeAttrValue& value : field.values) {
			// String values carry their terminator in `bytes`, so c_str() serves. Other data may
			// contain zero bytes and needs its explicit length.
			if (value.type == B_STRING_TYPE)
				status = info->AddString(field.name.c_str(), value.bytes.c_str());
			else
				status = info->AddData(field.name.c_str(), value.type, value.bytes.data(),
					ssize_t(value.bytes.size()));
			if (status != B_OK)
				return status;
		}
	}
	return B_OK;
}

// Replaces all fields, or removes them for null. Everything is copied out of the message before
// Update is called, so a value that cannot be read leaves the entry unchanged.
status_t BMimeType::SetAttrInfo(const BMessage* info)
{
	if (fStatus != B_OK)
		return fStatus;
	std::vector<MimeAttrField> fields;
	if (info != nullptr) {
		char* name = nullptr;
		type_code type = 0;
		int32 count = 0;
		for (int32 i = 0; info->GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
			MimeAttrField field{name, {}};
			for (int32 j = 0; j < count; j++) {
				const void* data = nullptr;
				ssize_t size = 0;
				if (info->FindData(name, type, j, &data, &size) != B_OK || size < 0)
					return B_BAD_VALUE;
				MimeAttrValue value{type, std::string(static_cast<const char*>(data), size_t(size))};
				// Each string gets a terminator, because the text form of the entry drops one on
				// writing and adds one on reading.
				if (type == B_STRING_TYPE && (value.bytes.empty() || value.bytes.back() != '\0'))
					value.bytes += '\0';
				field.values.push_back(value);
			}
			fields.push_back(field);
		}
	}
	bool present = info != nullptr;
	return MimeDatabase::Update(Lower(fType), fType, [fields, present](MimeEntry& entry) {
		entry.attrInfo = fields;
		entry.hasAttrInfo = present;
		return B_OK;
	});
}

// On success the caller owns the array and frees it with delete[]. On failure neither output is
// written.
status_t BMimeType::GetIcon(uint8** data, size_t* size) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (data == nullptr || size == nullptr)
		return B_BAD_VALUE;
	MimeEntry entry;
	status_t status = MimeDatabase::Read(Lower(fType), &entry);
	if (status != B_OK)
		return status;
	if (entry.vectorIcon.empty())
		return B_ENTRY_NOT_FOUND;
	*data = new uint8[entry.vectorIcon.size()];
	memcpy(*data, entry.vectorIcon.data(), entry.vectorIcon.size());
	*size = entry.vectorIcon.size();
	return B_OK;
}

status_t BMimeType::SetIcon(const uint8* data, size_t size)
{
	if (fStatus != B_OK)
		return fStatus;
	// Null is allowed with size 0 alone; that stores empty data, which GetIcon reports as not
	// found.
	if (size > MimeEntry::kMaxIconBytes || (data == nullptr && size != 0))
		return B_BAD_VALUE;
	std::string bytes(reinterpret_cast<const char*>(data), data != nullptr ? size : 0);
	return MimeDatabase::Update(Lower(fType), fType, [bytes](MimeEntry& entry) {
		entry.vectorIcon = bytes;
		return B_OK;
	});
}

status_t BMimeType::GetIconBits(std::string* bits, icon_size which) const
{
	if (fStatus != B_OK)
		return fStatus;
	if (bits == nullptr || (which != B_LARGE_ICON && which != B_MINI_ICON))
		return B_BAD_VALUE;
	MimeEntry entry;
	status_t status = MimeDatabase::Read(Lower(fType), &entry);
	if (status != B_OK)
		return status;
	auto found = entry.iconBits.find(int(which));
	if (found == entry.iconBits.end())
		return B_ENTRY_NOT_FOUND;
	*bits = found->second;
	return B_OK;
}

// The bits are one byte per pixel of a square whose edge is `which`: an edge of 16 takes 256
// bytes. Null or a length of 0 removes the icon of that size and leaves the other one alone.
status_t BMimeType::SetIconBits(const void* bits, size_t length, icon_size which)
{
	if (fStatus != B_OK)
		return fStatus;
	if (which != B_LARGE_ICON && which != B_MINI_ICON)
		return B_BAD_VALUE;
	if (bits == nullptr)
		length = 0;
	if (length != 0 && length != size_t(which) * size_t(which))
		return B_BAD_VALUE;
	std::string value(static_cast<const char*>(bits), length);
	return MimeDatabase::Update(Lower(fType), fType, [value, which](MimeEntry& entry) {
		// Erased and not stored empty, because GetIconBits takes a key in the map to mean that an
		// icon exists.
		if (value.empty())
			entry.iconBits.erase(int(which));
		else
			entry.iconBits[int(which)] = value;
		return B_OK;
	});
}

// Gives one flat list under "types", with each supertype directly before its subtypes.
status_t BMimeType::GetInstalledTypes(BMessage* types)
{
	if (types == nullptr)
		return B_BAD_VALUE;
	std::vector<std::string> supertypes;
	status_t status = MimeDatabase::ListSupertypes(&supertypes);
	if (status != B_OK)
		return status;
	types->MakeEmpty();
	for (const std::string& supertype : supertypes) {
		std::vector<std::string> subtypes;
		MimeDatabase::ListSubtypes(supertype, &subtypes);
		if ((status = types->AddString("types", supertype.c_str())) != B_OK
			|| (status = AddStrings(types, "types", subtypes)) != B_OK)
			return status;
	}
	return B_OK;
}

status_t BMimeType::GetInstalledTypes(const char* supertype, BMessage* subtypes)
{
	// The name must be a supertype alone, so one with a slash is refused even though IsValid
	// accepts it.
	if (supertype == nullptr || subtypes == nullptr || !IsValid(supertype)
		|| strchr(supertype, '/') != nullptr)
		return B_BAD_VALUE;
	std::vector<std::string> types;
	status_t status = MimeDatabase::ListSubtypes(Lower(supertype), &types);
	if (status != B_OK)
		return status;
	subtypes->MakeEmpty();
	return AddStrings(subtypes, "types", types);
}

status_t BMimeType::GetInstalledSupertypes(BMessage* supertypes)
{
	if (supertypes == nullptr)
		return B_BAD_VALUE;
	std::vector<std::string> names;
	status_t status = MimeDatabase::ListSupertypes(&names);
	if (status != B_OK)
		return status;
	supertypes->MakeEmpty();
	// The field is "super_types" here, not "types" as in the two lists above; callers find the
	// names by that field name.
	return AddStrings(supertypes, "super_types", names);
}
