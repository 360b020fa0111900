/*
 * Holds a command code with typed, named values and converts them to bytes and back. The public
 * methods form one family per value type, and the private helpers beneath work on untyped bytes
 * with a type code, sharing one vector of fields. Beside that data sits delivery state, which the
 * application and interface layers fill in through the underscore methods before a receiver asks
 * where a message came from, whether it was dropped, or sends an answer. That state lives in
 * separate members, so looking up a field name does not find it.
 */
#ifndef _MESSAGE_H
#define _MESSAGE_H

#include <memory>
#include <string>
#include <vector>

#include "EntryRef.h"
#include "GraphicsDefs.h"
#include "OS.h"
#include "Point.h"
#include "Rect.h"
#include "String.h"
#include "SupportDefs.h"

class BDataIO;
class BFlattenable;
class BHandler;
// A forward declaration is enough here although SendReply and ReturnAddress pass a messenger by
// value, because they are only declared. Code that calls them must include Messenger.h itself.
class BMessenger;

// Delivery state owned by the application layer (where a reply goes).
struct _message_reply_target;
// One named field; private to the layer.
struct _message_field;

// A command code with named, typed fields; each name holds one or more values of one type.
//
// Errors: a missing name gives B_NAME_NOT_FOUND, a name of another type B_BAD_TYPE, an index
// past the values B_BAD_INDEX, a null name or output B_BAD_VALUE.
//
// Copying, assigning and unflattening carry what and the fields only, never delivery state
// (reply target, previous message, waiting source, reply and drop flags): a copy starts
// without any, an assigned or unflattened message keeps its own. So only the delivered
// message itself can answer.
//
// The flattened form is the layer's own (docs/message-format.md). Unflatten takes any bytes:
// malformed input is refused with B_BAD_DATA or B_BAD_VALUE and leaves the message unchanged.
class BMessage {
public:
	uint32 what;

	BMessage();
	// Not explicit, so a plain command code converts to a message where one is expected, as in
	// Append.
	BMessage(uint32 what);
	BMessage(const BMessage& other);
	virtual ~BMessage();
	BMessage& operator=(const BMessage& other);

	// Nesting deeper than this is refused.
	static constexpr int32 kMaxNestingDepth = 64;

	// Looks a field up by position and type, which lets a caller list names it does not know in
	// advance. The overloads below start from a known name instead.
	status_t GetInfo(type_code typeRequested, int32 index, char** nameFound,
		type_code* typeFound, int32* countFound = nullptr) const;
	status_t GetInfo(const char* name, type_code* typeFound, int32* countFound = nullptr) const;
	// The type of the third argument selects the overload. Leaving it out picks the int32 version
	// above, while a bare nullptr fits both and does not compile, so pass a typed pointer.
	status_t GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const;
	status_t GetInfo(const char* name, type_code* typeFound, int32* countFound,
		bool* fixedSize) const;
	int32 CountNames(type_code type) const;
	bool IsEmpty() const;
	bool IsSystem() const;
	void PrintToStream() const;
	status_t Rename(const char* oldName, const char* newName);

	status_t RemoveName(const char* name);
	// Removes a single value, the first by default, whereas RemoveName takes the name with every
	// value under it.
	status_t RemoveData(const char* name, int32 index = 0);
	status_t MakeEmpty();

	// Gives the number of bytes to allocate before calling the buffer form of Flatten. The result
	// is signed, so check it before using it as an allocation size.
	ssize_t FlattenedSize() const;
	status_t Flatten(char* buffer, ssize_t size) const;
	status_t Flatten(BDataIO* stream, ssize_t* size = nullptr) const;
	status_t Unflatten(const char* data, ssize_t size);
	// Reads one flattened message from the stream; memory grows only as bytes arrive.
	status_t Unflatten(BDataIO* stream);

	// Adds every field of message to this one.
	status_t Append(const BMessage& message);

	// Adding under an existing name appends a value of the same type. After three calls with one
	// name the values have indexes 0 to 2, and asking for index 3 gives B_BAD_INDEX.
	status_t AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
		bool isFixedSize = true, int32 count = 1);
	// Hands back a pointer and a length instead of filling a caller's buffer. The bytes belong to
	// the message: do not free them, and do not use the pointer after the message is changed or
	// deleted.
	status_t FindData(const char* name, type_code type, const void** data,
		ssize_t* numBytes) const;
	status_t FindData(const char* name, type_code type, int32 index, const void** data,
		ssize_t* numBytes) const;
	status_t ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes);
	status_t ReplaceData(const char* name, type_code type, int32 index, const void* data,
		ssize_t numBytes);
	bool HasData(const char* name, type_code type, int32 index = 0) const;

	status_t AddString(const char* name, const char* string);
	status_t AddString(const char* name, const BString& string);
	// The const char** forms lend a pointer with the same lifetime as one from FindData. The
	// BString forms below fill the caller's own object, so use those when the text must outlive
	// the message.
	status_t FindString(const char* name, const char** string) const;
	status_t FindString(const char* name, int32 index, const char** string) const;
	status_t FindString(const char* name, BString* string) const;
	status_t FindString(const char* name, int32 index, BString* string) const;
	status_t ReplaceString(const char* name, const char* string);
	status_t ReplaceString(const char* name, int32 index, const char* string);
	status_t ReplaceString(const char* name, const BString& string);
	status_t ReplaceString(const char* name, int32 index, const BString& string);
	bool HasString(const char* name, int32 index = 0) const;
	// Returns the default when no string is found. An index needs the three-argument form:
	// GetString(name, 0) takes the 0 as a null default and still reads the first value.
	const char* GetString(const char* name, const char* defaultValue = nullptr) const;
	const char* GetString(const char* name, int32 index, const char* defaultValue) const;
	// Set serves callers that do not know whether the name is present yet. Replace expects it to
	// exist and reports B_NAME_NOT_FOUND otherwise.
	status_t SetString(const char* name, const char* string);
	status_t SetString(const char* name, const BString& string);

	// The same nine methods repeat for each value type from here through SetPointer. Find reports
	// a failure as a status, while Get hides it behind the default, so use Find where a missing
	// value and one equal to the default must be told apart.
	status_t AddInt8(const char* name, int8 value);
	status_t FindInt8(const char* name, int8* value) const;
	status_t FindInt8(const char* name, int32 index, int8* value) const;
	status_t ReplaceInt8(const char* name, int8 value);
	status_t ReplaceInt8(const char* name, int32 index, int8 value);
	bool HasInt8(const char* name, int32 index = 0) const;
	int8 GetInt8(const char* name, int8 defaultValue) const;
	int8 GetInt8(const char* name, int32 index, int8 defaultValue) const;
	status_t SetInt8(const char* name, int8 value);

	status_t AddUInt8(const char* name, uint8 value);
	status_t FindUInt8(const char* name, uint8* value) const;
	status_t FindUInt8(const char* name, int32 index, uint8* value) const;
	status_t ReplaceUInt8(const char* name, uint8 value);
	status_t ReplaceUInt8(const char* name, int32 index, uint8 value);
	bool HasUInt8(const char* name, int32 index = 0) const;
	uint8 GetUInt8(const char* name, uint8 defaultValue) const;
	uint8 GetUInt8(const char* name, int32 index, uint8 defaultValue) const;
	status_t SetUInt8(const char* name, uint8 value);

	status_t AddInt16(const char* name, int16 value);
	status_t FindInt16(const char* name, int16* value) const;
	status_t FindInt16(const char* name, int32 index, int16* value) const;
	status_t ReplaceInt16(const char* name, int16 value);
	status_t ReplaceInt16(const char* name, int32 index, int16 value);
	bool HasInt16(const char* name, int32 index = 0) const;
	int16 GetInt16(const char* name, int16 defaultValue) const;
	int16 GetInt16(const char* name, int32 index, int16 defaultValue) const;
	status_t SetInt16(const char* name, int16 value);

	status_t AddUInt16(const char* name, uint16 value);
	status_t FindUInt16(const char* name, uint16* value) const;
	status_t FindUInt16(const char* name, int32 index, uint16* value) const;
	status_t ReplaceUInt16(const char* name, uint16 value);
	status_t ReplaceUInt16(const char* name, int32 index, uint16 value);
	bool HasUInt16(const char* name, int32 index = 0) const;
	uint16 GetUInt16(const char* name, uint16 defaultValue) const;
	uint16 GetUInt16(const char* name, int32 index, uint16 defaultValue) const;
	status_t SetUInt16(const char* name, uint16 value);

	// Types must match exactly, with no widening or change of sign. A value stored by AddInt32
	// makes FindInt64 and FindUInt32 return B_BAD_TYPE, and GetInt64 return its default.
	status_t AddInt32(const char* name, int32 value);
	status_t FindInt32(const char* name, int32* value) const;
	status_t FindInt32(const char* name, int32 index, int32* value) const;
	status_t ReplaceInt32(const char* name, int32 value);
	status_t ReplaceInt32(const char* name, int32 index, int32 value);
	bool HasInt32(const char* name, int32 index = 0) const;
	int32 GetInt32(const char* name, int32 defaultValue) const;
	// With two arguments the number is the default, not an index. GetInt32(name, 3) returns the
	// first value or 3, while GetInt32(name, 3, 0) returns the fourth value or 0.
	int32 GetInt32(const char* name, int32 index, int32 defaultValue) const;
	status_t SetInt32(const char* name, int32 value);

	status_t AddUInt32(const char* name, uint32 value);
	status_t FindUInt32(const char* name, uint32* value) const;
	status_t FindUInt32(const char* name, int32 index, uint32* value) const;
	status_t ReplaceUInt32(const char* name, uint32 value);
	status_t ReplaceUInt32(const char* name, int32 index, uint32 value);
	bool HasUInt32(const char* name, int32 index = 0) const;
	uint32 GetUInt32(const char* name, uint32 defaultValue) const;
	uint32 GetUInt32(const char* name, int32 index, uint32 defaultValue) const;
	status_t SetUInt32(const char* name, uint32 value);

	status_t AddInt64(const char* name, int64 value);
	status_t FindInt64(const char* name, int64* value) const;
	status_t FindInt64(const char* name, int32 index, int64* value) const;
	status_t ReplaceInt64(const char* name, int64 value);
	status_t ReplaceInt64(const char* name, int32 index, int64 value);
	bool HasInt64(const char* name, int32 index = 0) const;
	int64 GetInt64(const char* name, int64 defaultValue) const;
	int64 GetInt64(const char* name, int32 index, int64 defaultValue) const;
	status_t SetInt64(const char* name, int64 value);

	status_t AddUInt64(const char* name, uint64 value);
	status_t FindUInt64(const char* name, uint64* value) const;
	status_t FindUInt64(const char* name, int32 index, uint64* value) const;
	status_t ReplaceUInt64(const char* name, uint64 value);
	status_t ReplaceUInt64(const char* name, int32 index, uint64 value);
	bool HasUInt64(const char* name, int32 index = 0) const;
	uint64 GetUInt64(const char* name, uint64 defaultValue) const;
	uint64 GetUInt64(const char* name, int32 index, uint64 defaultValue) const;
	status_t SetUInt64(const char* name, uint64 value);

	status_t AddBool(const char* name, bool value);
	status_t FindBool(const char* name, bool* value) const;
	status_t FindBool(const char* name, int32 index, bool* value) const;
	status_t ReplaceBool(const char* name, bool value);
	status_t ReplaceBool(const char* name, int32 index, bool value);
	bool HasBool(const char* name, int32 index = 0) const;
	// A missing name and a stored false look alike when the default is left out. GetBool(name,
	// true) sets the default to true; it does not ask for index 1.
	bool GetBool(const char* name, bool defaultValue = false) const;
	bool GetBool(const char* name, int32 index, bool defaultValue) const;
	status_t SetBool(const char* name, bool value);

	status_t AddFloat(const char* name, float value);
	status_t FindFloat(const char* name, float* value) const;
	status_t FindFloat(const char* name, int32 index, float* value) const;
	status_t ReplaceFloat(const char* name, float value);
	status_t ReplaceFloat(const char* name, int32 index, float value);
	bool HasFloat(const char* name, int32 index = 0) const;
	float GetFloat(const char* name, float defaultValue) const;
	float GetFloat(const char* name, int32 index, float defaultValue) const;
	status_t SetFloat(const char* name, float value);

	status_t AddDouble(const char* name, double value);
	status_t FindDouble(const char* name, double* value) const;
	status_t FindDouble(const char* name, int32 index, double* value) const;
	status_t ReplaceDouble(const char* name, double value);
	status_t ReplaceDouble(const char* name, int32 index, double value);
	bool HasDouble(const char* name, int32 index = 0) const;
	double GetDouble(const char* name, double defaultValue) const;
	double GetDouble(const char* name, int32 index, double defaultValue) const;
	status_t SetDouble(const char* name, double value);

	status_t AddPoint(const char* name, const BPoint& value);
	status_t FindPoint(const char* name, BPoint* value) const;
	status_t FindPoint(const char* name, int32 index, BPoint* value) const;
	status_t ReplacePoint(const char* name, const BPoint& value);
	status_t ReplacePoint(const char* name, int32 index, const BPoint& value);
	bool HasPoint(const char* name, int32 index = 0) const;
	BPoint GetPoint(const char* name, const BPoint& defaultValue) const;
	BPoint GetPoint(const char* name, int32 index, const BPoint& defaultValue) const;
	status_t SetPoint(const char* name, const BPoint& value);

	status_t AddRect(const char* name, const BRect& value);
	status_t FindRect(const char* name, BRect* value) const;
	status_t FindRect(const char* name, int32 index, BRect* value) const;
	status_t ReplaceRect(const char* name, const BRect& value);
	status_t ReplaceRect(const char* name, int32 index, const BRect& value);
	bool HasRect(const char* name, int32 index = 0) const;
	BRect GetRect(const char* name, const BRect& defaultValue) const;
	BRect GetRect(const char* name, int32 index, const BRect& defaultValue) const;
	status_t SetRect(const char* name, const BRect& value);

	status_t AddColor(const char* name, const rgb_color& value);
	status_t FindColor(const char* name, rgb_color* value) const;
	status_t FindColor(const char* name, int32 index, rgb_color* value) const;
	status_t ReplaceColor(const char* name, const rgb_color& value);
	status_t ReplaceColor(const char* name, int32 index, const rgb_color& value);
	bool HasColor(const char* name, int32 index = 0) const;
	rgb_color GetColor(const char* name, const rgb_color& defaultValue) const;
	rgb_color GetColor(const char* name, int32 index, const rgb_color& defaultValue) const;
	status_t SetColor(const char* name, const rgb_color& value);

	// Stores the address alone, not what it points to. The sender must keep the object alive until
	// the receiver is done, and the address means nothing in another process. FindPointer and
	// GetPointer return it without const, even though it was added as const.
	status_t AddPointer(const char* name, const void* value);
	status_t FindPointer(const char* name, void** value) const;
	status_t FindPointer(const char* name, int32 index, void** value) const;
	status_t ReplacePointer(const char* name, const void* value);
	status_t ReplacePointer(const char* name, int32 index, const void* value);
	bool HasPointer(const char* name, int32 index = 0) const;
	void* GetPointer(const char* name, const void* defaultValue) const;
	void* GetPointer(const char* name, int32 index, const void* defaultValue) const;
	status_t SetPointer(const char* name, const void* value);

	// References, nested messages and flattened objects have no Get or Set methods. Callers check
	// the status of Find, and choose between Add and Replace themselves.
	status_t AddRef(const char* name, const entry_ref* ref);
	status_t FindRef(const char* name, entry_ref* ref) const;
	status_t FindRef(const char* name, int32 index, entry_ref* ref) const;
	status_t ReplaceRef(const char* name, const entry_ref* ref);
	status_t ReplaceRef(const char* name, int32 index, const entry_ref* ref);
	bool HasRef(const char* name, int32 index = 0) const;

	// A nested message counts towards kMaxNestingDepth. FindMessage fills a message the caller
	// supplies, which keeps its own delivery state.
	status_t AddMessage(const char* name, const BMessage* message);
	status_t FindMessage(const char* name, BMessage* message) const;
	status_t FindMessage(const char* name, int32 index, BMessage* message) const;
	status_t ReplaceMessage(const char* name, const BMessage* message);
	status_t ReplaceMessage(const char* name, int32 index, const BMessage* message);
	bool HasMessage(const char* name, int32 index = 0) const;

	status_t AddFlat(const char* name, const BFlattenable* object, int32 count = 1);
	status_t FindFlat(const char* name, BFlattenable* object) const;
	status_t FindFlat(const char* name, int32 index, BFlattenable* object) const;
	status_t ReplaceFlat(const char* name, const BFlattenable* object);
	status_t ReplaceFlat(const char* name, int32 index, const BFlattenable* object);
	// An object is required because flattenable classes have no single type code in common; the
	// object tells which type to look for.
	bool HasFlat(const char* name, const BFlattenable* object) const;
	bool HasFlat(const char* name, int32 index, const BFlattenable* object) const;

	// Delivery. The application layer defines the replies, ReturnAddress and Previous.
	bool IsSourceWaiting() const { return fSourceWaiting; }
	bool IsReply() const { return fIsReply; }
	bool WasDropped() const { return fDropped; }
	// Check WasDropped first: for a message that was not dropped this still returns a point, just
	// not a meaningful one. The offset is written only when a pointer is given.
	BPoint DropPoint(BPoint* offset = nullptr) const
	{
		if (offset != nullptr)
			*offset = fDropOffset;
		return fDropPoint;
	}
	// The forms taking a handler or a messenger say where an answer to this reply should go, and
	// do not wait for that answer.
	status_t SendReply(uint32 command, BHandler* replyTo = nullptr);
	status_t SendReply(BMessage* reply, BHandler* replyTo = nullptr,
		bigtime_t timeout = B_INFINITE_TIMEOUT);
	status_t SendReply(BMessage* reply, BMessenger replyTo, bigtime_t timeout = B_INFINITE_TIMEOUT);
	// This form and the next wait for the receiver's answer and put it into replyToReply. A bare
	// nullptr as second argument fits both the handler and the message overloads and does not
	// compile.
	status_t SendReply(uint32 command, BMessage* replyToReply);
	// Two separate limits apply: sendTimeout bounds the delivery of the reply, replyTimeout the
	// wait for its answer. Both default to infinite, so a caller that must not hang, such as a
	// looper thread, should pass its own.
	status_t SendReply(BMessage* reply, BMessage* replyToReply,
		bigtime_t sendTimeout = B_INFINITE_TIMEOUT, bigtime_t replyTimeout = B_INFINITE_TIMEOUT);
	BMessenger ReturnAddress() const;
	// The returned pointer is borrowed. Layer code that needs the earlier message for longer can
	// copy the shared pointer from _PreviousMessage.
	const BMessage* Previous() const;

	// Layer hooks for the application and interface layers.
	void _SetReplyTarget(std::shared_ptr<_message_reply_target> target)
	{
		// The parameter is taken by value and moved in, so a caller handing over a temporary costs
		// no extra reference count change.
		fReplyTarget = std::move(target);
	}
	// Returns a reference to the member itself; copy the shared pointer to keep the target past
	// the life of this message.
	const std::shared_ptr<_message_reply_target>& _ReplyTarget() const { return fReplyTarget; }
	void _SetSourceWaiting(bool waiting) { fSourceWaiting = waiting; }
	void _SetIsReply(bool isReply) { fIsReply = isReply; }
	// Writes the flag and both points together, also when dropped is false, so the points given
	// then replace the earlier ones. Leaving out the offset resets it to the origin.
	void _SetDropped(bool dropped, BPoint where, BPoint offset = B_ORIGIN)
	{
		fDropped = dropped;
		fDropPoint = where;
		fDropOffset = offset;
	}
	// The message this one answers (for Previous()).
	void _SetPrevious(std::shared_ptr<const BMessage> previous) { fPrevious = std::move(previous); }
	const std::shared_ptr<const BMessage>& _PreviousMessage() const { return fPrevious; }

private:
	// The result points at an element of fFields. Adding or removing a field can move the
	// elements, so look the field up again after such a change.
	_message_field* _FindField(const char* name);
	const _message_field* _FindField(const char* name) const;
	// Yields raw bytes and their size, so a typed caller must make sure that the size fits its
	// type before reading a value from them.
	status_t _Find(const char* name, type_code type, int32 index, const char** data,
		size_t* size) const;
	status_t _Add(const char* name, type_code type, const void* data, size_t size, bool fixed);
	// Takes no `fixed` argument, unlike _Add and _Set, because the field must already exist. _Set
	// takes one since it may have to create the field.
	status_t _Replace(const char* name, type_code type, int32 index, const void* data,
		size_t size);
	status_t _Set(const char* name, type_code type, const void* data, size_t size, bool fixed);
	// Only declared here, so it can be instantiated just where its definition is visible. That
	// keeps it out of inline code in this header.
	template <typename T>
	status_t _FindValue(const char* name, type_code type, int32 index, T* value) const;

	// A vector of a type that is incomplete here. This is allowed as long as the type is complete
	// before the vector's members are used, which is why the constructors, destructor and
	// assignment are defined outside this header. Making one of them inline or defaulted here
	// would break code that includes it.
	std::vector<_message_field> fFields;

	// A shared pointer may hold an incomplete type because its deleter is chosen where the target
	// is created.
	std::shared_ptr<_message_reply_target> fReplyTarget;
	std::shared_ptr<const BMessage> fPrevious;
	bool fSourceWaiting = false;
	bool fIsReply = false;
	bool fDropped = false;
	BPoint fDropPoint;
	BPoint fDropOffset;
};

#endif
