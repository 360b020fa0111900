#ifndef _B_STRING_H
#define _B_STRING_H

#include <string>

#include "SupportDefs.h"

// A byte string that always ends in a zero. A null const char* argument counts as "".
// Offsets and lengths out of range are clamped; negative counts do nothing.
class BString {
public:
	BString();
	BString(const char* string);
	BString(const char* string, int32 maxLength);
	BString(const BString& other);
	// The noexcept matters: a growing std::vector moves its elements only when the move cannot
	// throw, and otherwise copies them.
	BString(BString&& other) noexcept;
	~BString();

	// The pointer belongs to the string and may dangle after the next change to it; copy the bytes
	// to keep them.
	const char* String() const { return fData.c_str(); }
	// Counts bytes without the final zero. A two-byte UTF-8 character adds 2 here but 1 in
	// CountChars().
	int32 Length() const { return int32(fData.size()); }
	int32 CountChars() const;  // UTF-8 characters
	bool IsEmpty() const { return fData.empty(); }
	uint32 HashValue() const;

	BString& operator=(const BString& other);
	BString& operator=(BString&& other) noexcept;
	BString& operator=(const char* string);
	BString& operator=(char c);

	BString& SetTo(const char* string);
	BString& SetTo(const char* string, int32 maxLength);
	BString& SetTo(const BString& other);
	BString& SetTo(const BString& other, int32 maxLength);
	BString& SetTo(char c, int32 count);
	// The source is taken as non-const because adopting may change it; use SetTo() when it must
	// stay as it is.
	BString& Adopt(BString& from);
	BString& Adopt(BString& from, int32 maxLength);
	// The numbers are 2 and 3 because the hidden this pointer counts as argument 1. The compiler
	// can then check the arguments against the format.
	BString& SetToFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

	BString& CopyInto(BString& into, int32 fromOffset, int32 length) const;
	// No buffer size is passed, so the caller must make sure that `into` has room.
	void CopyInto(char* into, int32 fromOffset, int32 length) const;
	// Unlike CopyInto(), this is not const: the moved bytes leave this string.
	BString& MoveInto(BString& into, int32 fromOffset, int32 length);
	void MoveInto(char* into, int32 fromOffset, int32 length);

	BString& operator+=(const BString& string);
	BString& operator+=(const char* string);
	BString& operator+=(char c);

	BString& Append(const BString& string);
	BString& Append(const char* string);
	BString& Append(const BString& string, int32 length);
	BString& Append(const char* string, int32 length);
	BString& Append(char c, int32 count);

	BString& Prepend(const BString& string);
	BString& Prepend(const char* string);
	BString& Prepend(const BString& string, int32 length);
	BString& Prepend(const char* string, int32 length);
	BString& Prepend(char c, int32 count);

	BString& Insert(const char* string, int32 position);
	// The position comes last in every overload. With two numbers the first is a length, so
	// Insert("abc", 2, 5) means two bytes at offset 5, while Insert("abc", 2) means the whole text
	// at offset 2.
	BString& Insert(const char* string, int32 length, int32 position);
	BString& Insert(const char* string, int32 fromOffset, int32 length, int32 position);
	BString& Insert(const BString& string, int32 position);
	BString& Insert(const BString& string, int32 length, int32 position);
	BString& Insert(const BString& string, int32 fromOffset, int32 length, int32 position);
	BString& Insert(char c, int32 count, int32 position);

	BString& Truncate(int32 newLength, bool lazy = true);
	BString& Remove(int32 from, int32 length);
	BString& RemoveFirst(const BString& string);
	BString& RemoveLast(const BString& string);
	BString& RemoveAll(const BString& string);
	BString& RemoveFirst(const char* string);
	BString& RemoveLast(const char* string);
	BString& RemoveAll(const char* string);
	// The argument is a set of single characters, not a sequence. On "cabba", RemoveSet("ab")
	// leaves "c", while RemoveAll("ab") leaves "cba".
	BString& RemoveSet(const char* setOfCharsToRemove);

	// Negative when this string sorts first, 0 when equal, positive otherwise; the ordering
	// operators below rest on that sign.
	int Compare(const BString& string) const;
	int Compare(const char* string) const;
	int Compare(const BString& string, int32 length) const;
	int Compare(const char* string, int32 length) const;
	int ICompare(const BString& string) const;
	int ICompare(const char* string) const;
	int ICompare(const BString& string, int32 length) const;
	int ICompare(const char* string, int32 length) const;

	bool operator<(const BString& string) const { return Compare(string) < 0; }
	bool operator<=(const BString& string) const { return Compare(string) <= 0; }
	// Compares the stored bytes and lengths directly, so bytes after an embedded zero count too.
	bool operator==(const BString& string) const { return fData == string.fData; }
	bool operator>=(const BString& string) const { return Compare(string) >= 0; }
	bool operator>(const BString& string) const { return Compare(string) > 0; }
	bool operator!=(const BString& string) const { return !(*this == string); }
	bool operator<(const char* string) const { return Compare(string) < 0; }
	bool operator<=(const char* string) const { return Compare(string) <= 0; }
	bool operator==(const char* string) const { return Compare(string) == 0; }
	bool operator>=(const char* string) const { return Compare(string) >= 0; }
	bool operator>(const char* string) const { return Compare(string) > 0; }
	bool operator!=(const char* string) const { return Compare(string) != 0; }

	// First/last byte offset of a match, or B_ERROR. FindLast's string match lies wholly
	// before beforeOffset; its char form looks at beforeOffset itself too.
	int32 FindFirst(const BString& string) const;
	// A match at the very start returns 0, so test against B_ERROR and not for a true value.
	int32 FindFirst(const char* string) const;
	int32 FindFirst(const BString& string, int32 fromOffset) const;
	int32 FindFirst(const char* string, int32 fromOffset) const;
	int32 FindFirst(char c) const;
	int32 FindFirst(char c, int32 fromOffset) const;
	int32 FindLast(const BString& string) const;
	int32 FindLast(const char* string) const;
	// In "abcabc", FindLast("abc", 5) is 0, because the later match covers bytes 3 to 5 and so is
	// not wholly before 5. FindLast('c', 5) is 5.
	int32 FindLast(const BString& string, int32 beforeOffset) const;
	int32 FindLast(const char* string, int32 beforeOffset) const;
	int32 FindLast(char c) const;
	int32 FindLast(char c, int32 beforeOffset) const;
	int32 IFindFirst(const BString& string) const;
	int32 IFindFirst(const char* string) const;
	int32 IFindFirst(const BString& string, int32 fromOffset) const;
	int32 IFindFirst(const char* string, int32 fromOffset) const;
	int32 IFindLast(const BString& string) const;
	int32 IFindLast(const char* string) const;
	int32 IFindLast(const BString& string, int32 beforeOffset) const;
	int32 IFindLast(const char* string, int32 beforeOffset) const;

	BString& ReplaceFirst(char replaceThis, char withThis);
	BString& ReplaceLast(char replaceThis, char withThis);
	BString& ReplaceAll(char replaceThis, char withThis, int32 fromOffset = 0);
	// The third argument is a count here but a start offset in ReplaceAll(). On "aaaa",
	// Replace('a', 'b', 2) gives "bbaa" and ReplaceAll('a', 'b', 2) gives "aabb".
	BString& Replace(char replaceThis, char withThis, int32 maxReplaceCount, int32 fromOffset = 0);
	BString& ReplaceFirst(const char* replaceThis, const char* withThis);
	BString& ReplaceLast(const char* replaceThis, const char* withThis);
	BString& ReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset = 0);
	BString& Replace(const char* replaceThis, const char* withThis, int32 maxReplaceCount,
		int32 fromOffset = 0);
	BString& IReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset = 0);
	BString& ReplaceSet(const char* setOfChars, char with);

	char operator[](int32 index) const { return ByteAt(index); }
	// Chosen for every non-const string, even for a plain read. The reference points into the
	// string, so do not hold it across a change.
	char& operator[](int32 index);
	char ByteAt(int32 index) const;
	BString& SetByteAt(int32 index, char c);

	// Room for maxLength bytes plus the final zero; UnlockBuffer(-1) takes the length up
	// to the first zero.
	char* LockBuffer(int32 maxLength);
	// Pass the length when the data can contain zeros: after writing the five bytes "ab", zero,
	// "cd", -1 keeps 2 bytes and 5 keeps them all.
	BString& UnlockBuffer(int32 length = -1);

	BString& ToLower();
	BString& ToUpper();
	BString& Capitalize();
	BString& CapitalizeEachWord();
	BString& Trim();

	BString& operator<<(const char* string);
	BString& operator<<(const BString& string);
	BString& operator<<(char c);
	// Pointers other than character pointers convert to bool and land here, so they do not print
	// as addresses.
	BString& operator<<(bool value);
	BString& operator<<(int value);
	BString& operator<<(unsigned int value);
	BString& operator<<(long value);
	BString& operator<<(unsigned long value);
	BString& operator<<(long long value);
	BString& operator<<(unsigned long long value);
	BString& operator<<(float value);
	BString& operator<<(double value);

private:
	int32 _FindFirst(const char* string, int32 fromOffset, bool ignoreCase) const;
	int32 _FindLast(const char* string, int32 beforeOffset, bool ignoreCase) const;
	BString& _ReplaceMany(const char* replaceThis, const char* withThis, int32 maxCount,
		int32 fromOffset, bool ignoreCase);

	std::string fData;
};

// A member operator needs a BString on its left; these accept a C string there.
bool operator<(const char* a, const BString& b);
bool operator<=(const char* a, const BString& b);
bool operator==(const char* a, const BString& b);
bool operator>(const char* a, const BString& b);
bool operator>=(const char* a, const BString& b);
bool operator!=(const char* a, const BString& b);

// Two-argument forms can be passed as plain function pointers, which the members cannot.
int Compare(const BString& a, const BString& b);
int ICompare(const BString& a, const BString& b);
int Compare(const BString* a, const BString* b);
int ICompare(const BString* a, const BString* b);

#endif
