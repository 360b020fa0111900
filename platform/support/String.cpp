/*
 * Implements a byte string on top of a single std::string, fData, which holds the text. Public
 * overloads funnel into a few workers: insertions clamp their position, text searches go through
 * _FindFirst and _FindLast, and repeated text replacement through _ReplaceMany. Lengths and
 * offsets count bytes, not characters. Null C strings read as empty in assignments, insertions and
 * comparisons, while text searches answer them with B_BAD_VALUE. Arguments handled as C strings
 * end at their first zero byte, although fData itself can hold zeros.
 */
#include "String.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// std::string and the C string functions must not be given a null pointer, so null becomes an
// empty string here.
const char* Safe(const char* string)
{
	return string != nullptr ? string : "";
}

// The length of string, at most maxLength bytes (stopping at the first zero).
size_t BoundedLength(const char* string, int32 maxLength)
{
	if (string == nullptr || maxLength <= 0)
		return 0;
	return strnlen(string, size_t(maxLength));
}

// Clamps [from, from + length) into [0, size).
bool ClampRange(int32 size, int32& from, int32& length)
{
	// False means that nothing of the range lies inside the string. On success from and length are
	// rewritten in place.
	if (length <= 0 || from >= size)
		return false;
	if (from < 0) {
		// A negative start uses up part of the length: from -3 with length 5 becomes from 0 with
		// length 2, the part that overlaps the string.
		length += from;
		from = 0;
		if (length <= 0)
			return false;
	}
	// from lies in [0, size) by now, so the subtraction cannot overflow. With size 10, from 8 and
	// length 5, length becomes 2.
	length = std::min(length, size - from);
	return true;
}

// Unlike a range start, a position may equal size: inserting there appends.
int32 ClampPosition(int32 size, int32 position)
{
	return std::clamp(position, int32(0), size);
}

// Both buffers must hold n readable bytes, as a zero byte does not stop the loop. The bytes are
// unsigned, which keeps them in the range tolower accepts. With n 0 the result is 0, so an empty
// pattern matches anywhere.
int CompareBytes(const unsigned char* a, const unsigned char* b, size_t n, bool ignoreCase)
{
	for (size_t i = 0; i < n; i++) {
		int ca = ignoreCase ? tolower(a[i]) : a[i];
		int cb = ignoreCase ? tolower(b[i]) : b[i];
		if (ca != cb)
			return ca - cb;
	}
	return 0;
}

}  // namespace

BString::BString() = default;

BString::BString(const char* string)
	: fData(Safe(string))
{
}

// A maxLength of zero or less gives an empty string, and one past the end takes the whole text:
// "hello" with 3 gives "hel".
BString::BString(const char* string, int32 maxLength)
	: fData(Safe(string), BoundedLength(string, maxLength))
{
}

BString::BString(const BString& other) = default;

BString::BString(BString&& other) noexcept
	: fData(std::move(other.fData))
{
	// A moved-from std::string is valid but its content is unspecified; clearing it guarantees
	// that the source is empty.
	other.fData.clear();
}

BString::~BString() = default;

// Counts UTF-8 characters by skipping continuation bytes, which have the form 10xxxxxx. The bytes
// c3 a9 count as one character, because a9 & c0 is 80. Malformed text is not detected.
int32 BString::CountChars() const
{
	int32 count = 0;
	for (unsigned char c : fData) {
		if ((c & 0xc0) != 0x80)
			count++;
	}
	return count;
}

// Each step computes hash * 31 + c, wrapping modulo 2^32: "ab" gives 97 * 31 + 98 = 3105. Equal
// bytes give equal hashes.
uint32 BString::HashValue() const
{
	uint32 hash = 0;
	for (unsigned char c : fData)
		hash = (hash << 5) - hash + c;
	return hash;
}

BString& BString::operator=(const BString& other) = default;

BString& BString::operator=(BString&& other) noexcept
{
	if (this != &other) {
		fData = std::move(other.fData);
		other.fData.clear();
	}
	return *this;
}

BString& BString::operator=(const char* string)
{
	return SetTo(string);
}

BString& BString::operator=(char c)
{
	return SetTo(c, 1);
}

BString& BString::SetTo(const char* string)
{
	// The argument may point into our own buffer.
	std::string copy(Safe(string));
	fData.swap(copy);
	return *this;
}

BString& BString::SetTo(const char* string, int32 maxLength)
{
	// Copied before the old buffer is let go, since string may point into it.
	std::string copy(Safe(string), BoundedLength(string, maxLength));
	fData.swap(copy);
	return *this;
}

BString& BString::SetTo(const BString& other)
{
	if (this != &other)
		fData = other.fData;
	return *this;
}

// Goes through the C string, so the copy also ends at the first zero byte, unlike the overload
// without a limit. A negative maxLength gives an empty string.
BString& BString::SetTo(const BString& other, int32 maxLength)
{
	return SetTo(other.String(), std::min(maxLength, other.Length()));
}

// A negative count is treated as 0 and leaves the string empty.
BString& BString::SetTo(char c, int32 count)
{
	fData.assign(size_t(std::max(count, int32(0))), c);
	return *this;
}

// Takes over the text of from and leaves it empty; adopting itself changes nothing.
BString& BString::Adopt(BString& from)
{
	if (this != &from) {
		fData = std::move(from.fData);
		from.fData.clear();
	}
	return *this;
}

// The source is emptied completely, even when only maxLength bytes are kept. A negative maxLength
// keeps everything, whereas SetTo would give an empty string.
BString& BString::Adopt(BString& from, int32 maxLength)
{
	Adopt(from);
	if (maxLength >= 0 && maxLength < Length())
		fData.resize(size_t(maxLength));
	return *this;
}

// Formats twice: the first pass only measures, the second writes into a buffer of that size. A
// null format or a formatting error empties the string.
BString& BString::SetToFormat(const char* format, ...)
{
	if (format == nullptr) {
		fData.clear();
		return *this;
	}
	va_list args;
	va_start(args, format);
	va_list again;
	// The measuring pass uses up args, so the writing pass needs its own copy. Each va_list must
	// be ended on every path.
	va_copy(again, args);
	int length = vsnprintf(nullptr, 0, format, args);
	va_end(args);
	if (length < 0) {
		va_end(again);
		fData.clear();
		return *this;
	}
	std::string result(size_t(length), '\0');
	// The extra byte is for the terminator, which lands on the one std::string already keeps. For
	// "x=%d" with 42, length is 4 and the size passed is 5.
	vsnprintf(result.data(), size_t(length) + 1, format, again);
	va_end(again);
	// Swapped in only after formatting, because the arguments may point into the old text.
	fData.swap(result);
	return *this;
}

// A range wholly outside the string empties into; copying into itself leaves the text unchanged.
BString& BString::CopyInto(BString& into, int32 fromOffset, int32 length) const
{
	if (&into == this)
		return into;
	if (!ClampRange(Length(), fromOffset, length)) {
		into.fData.clear();
		return into;
	}
	into.fData.assign(fData, size_t(fromOffset), size_t(length));
	return into;
}

// Writes no terminating zero. The buffer needs room for the clamped length, and stays untouched
// when the range is empty.
void BString::CopyInto(char* into, int32 fromOffset, int32 length) const
{
	if (into == nullptr || !ClampRange(Length(), fromOffset, length))
		return;
	memcpy(into, fData.data() + fromOffset, size_t(length));
}

BString& BString::MoveInto(BString& into, int32 fromOffset, int32 length)
{
	// Without this check CopyInto would do nothing and Remove would then delete the text.
	if (&into == this)
		return into;
	// Copy first, then remove. Both calls get the same unclamped values and clamp them against the
	// same length, so exactly the copied bytes disappear.
	CopyInto(into, fromOffset, length);
	Remove(fromOffset, length);
	return into;
}

void BString::MoveInto(char* into, int32 fromOffset, int32 length)
{
	if (into == nullptr)
		return;
	CopyInto(into, fromOffset, length);
	Remove(fromOffset, length);
}

BString& BString::operator+=(const BString& string)
{
	return Append(string);
}

BString& BString::operator+=(const char* string)
{
	return Append(string);
}

BString& BString::operator+=(char c)
{
	fData.push_back(c);
	return *this;
}

// Appends fData directly, so zero bytes inside the argument are kept.
BString& BString::Append(const BString& string)
{
	fData.append(string.fData);
	return *this;
}

BString& BString::Append(const char* string)
{
	return Insert(string, Length());
}

BString& BString::Append(const BString& string, int32 length)
{
	return Insert(string, length, Length());
}

BString& BString::Append(const char* string, int32 length)
{
	return Insert(string, length, Length());
}

BString& BString::Append(char c, int32 count)
{
	return Insert(c, count, Length());
}

BString& BString::Prepend(const BString& string)
{
	return Insert(string, 0);
}

BString& BString::Prepend(const char* string)
{
	return Insert(string, 0);
}

BString& BString::Prepend(const BString& string, int32 length)
{
	return Insert(string, length, 0);
}

BString& BString::Prepend(const char* string, int32 length)
{
	return Insert(string, length, 0);
}

BString& BString::Prepend(char c, int32 count)
{
	return Insert(c, count, 0);
}

BString& BString::Insert(const char* string, int32 position)
{
	// The copy keeps the text intact if string points into fData, which the insertion may move or
	// reallocate.
	std::string copy(Safe(string));
	fData.insert(size_t(ClampPosition(Length(), position)), copy);
	return *this;
}

// length limits the bytes taken from string. A position outside this string is moved to the nearer
// end.
BString& BString::Insert(const char* string, int32 length, int32 position)
{
	std::string copy(Safe(string), BoundedLength(string, length));
	fData.insert(size_t(ClampPosition(Length(), position)), copy);
	return *this;
}

BString& BString::Insert(const char* string, int32 fromOffset, int32 length, int32 position)
{
	if (string == nullptr || fromOffset < 0)
		return *this;
	// Looks at no more than fromOffset bytes, so an offset beyond the terminator is noticed
	// without reading past it. An offset exactly at the terminator inserts nothing.
	int32 available = int32(strnlen(string, size_t(fromOffset)));
	if (available < fromOffset)
		return *this;
	return Insert(string + fromOffset, length, position);
}

BString& BString::Insert(const BString& string, int32 position)
{
	// string may be this very object, so its text is copied before fData changes.
	std::string copy(string.fData);
	fData.insert(size_t(ClampPosition(Length(), position)), copy);
	return *this;
}

BString& BString::Insert(const BString& string, int32 length, int32 position)
{
	return Insert(string, 0, length, position);
}

BString& BString::Insert(const BString& string, int32 fromOffset, int32 length, int32 position)
{
	// The range is clamped against the source, while the position below is clamped against this
	// string.
	if (!ClampRange(string.Length(), fromOffset, length))
		return *this;
	std::string copy(string.fData, size_t(fromOffset), size_t(length));
	fData.insert(size_t(ClampPosition(Length(), position)), copy);
	return *this;
}

BString& BString::Insert(char c, int32 count, int32 position)
{
	if (count > 0)
		fData.insert(size_t(ClampPosition(Length(), position)), size_t(count), c);
	return *this;
}

// Only ever shortens: a newLength beyond the end changes nothing, and a negative one counts as 0.
// The second parameter is ignored.
BString& BString::Truncate(int32 newLength, bool /*lazy*/)
{
	if (newLength < 0)
		newLength = 0;
	if (newLength < Length())
		fData.resize(size_t(newLength));
	return *this;
}

BString& BString::Remove(int32 from, int32 length)
{
	if (ClampRange(Length(), from, length))
		fData.erase(size_t(from), size_t(length));
	return *this;
}

BString& BString::RemoveFirst(const BString& string)
{
	return RemoveFirst(string.String());
}

BString& BString::RemoveLast(const BString& string)
{
	return RemoveLast(string.String());
}

BString& BString::RemoveAll(const BString& string)
{
	return RemoveAll(string.String());
}

// Removal is replacement by an empty string, so a null or empty pattern leaves the text as it is.
BString& BString::RemoveFirst(const char* string)
{
	return ReplaceFirst(string, "");
}

BString& BString::RemoveLast(const char* string)
{
	return ReplaceLast(string, "");
}

BString& BString::RemoveAll(const char* string)
{
	return ReplaceAll(string, "");
}

BString& BString::RemoveSet(const char* setOfCharsToRemove)
{
	const char* set = Safe(setOfCharsToRemove);
	// remove_if moves the kept bytes forward and erase cuts off the leftover tail. strchr also
	// matches the set's own terminator, so without the test for zero each zero byte in the text
	// would be removed too.
	fData.erase(std::remove_if(fData.begin(), fData.end(),
		[set](char c) { return c != '\0' && strchr(set, c) != nullptr; }), fData.end());
	return *this;
}

// strcmp stops at the first zero byte, so anything behind one in either string does not affect the
// result.
int BString::Compare(const BString& string) const
{
	return strcmp(String(), string.String());
}

int BString::Compare(const char* string) const
{
	return strcmp(String(), Safe(string));
}

int BString::Compare(const BString& string, int32 length) const
{
	return Compare(string.String(), length);
}

int BString::Compare(const char* string, int32 length) const
{
	// Comparing no bytes counts as equal; a negative length must not reach the cast to size_t,
	// where it would become huge.
	if (length <= 0)
		return 0;
	return strncmp(String(), Safe(string), size_t(length));
}

int BString::ICompare(const BString& string) const
{
	return strcasecmp(String(), string.String());
}

int BString::ICompare(const char* string) const
{
	return strcasecmp(String(), Safe(string));
}

int BString::ICompare(const BString& string, int32 length) const
{
	return ICompare(string.String(), length);
}

int BString::ICompare(const char* string, int32 length) const
{
	if (length <= 0)
		return 0;
	return strncasecmp(String(), Safe(string), size_t(length));
}

// Returns the byte offset of the first match at or after fromOffset, or an error code. Callers
// here tell the two apart by testing for at >= 0. An empty pattern matches at fromOffset, even at
// the very end.
int32 BString::_FindFirst(const char* string, int32 fromOffset, bool ignoreCase) const
{
	if (string == nullptr)
		return B_BAD_VALUE;
	if (fromOffset < 0 || fromOffset > Length())
		return B_ERROR;
	size_t length = strlen(string);
	// fromOffset was checked against Length() above, so this unsigned subtraction cannot wrap.
	if (length > fData.size() - size_t(fromOffset))
		return B_ERROR;
	const unsigned char* data = reinterpret_cast<const unsigned char*>(fData.data());
	const unsigned char* pattern = reinterpret_cast<const unsigned char*>(string);
	for (size_t at = size_t(fromOffset); at + length <= fData.size(); at++) {
		if (CompareBytes(data + at, pattern, length, ignoreCase) == 0)
			return int32(at);
	}
	return B_ERROR;
}

// Searches backwards for a match that ends at or before beforeOffset. In "abcabc", "abc" before 5
// starts trying at 5 - 3 = 2 and is found at 0, since the match at 3 would end at 6.
int32 BString::_FindLast(const char* string, int32 beforeOffset, bool ignoreCase) const
{
	if (string == nullptr)
		return B_BAD_VALUE;
	if (beforeOffset < 0)
		return B_ERROR;
	int32 end = std::min(beforeOffset, Length());
	int32 length = int32(strlen(string));
	const unsigned char* data = reinterpret_cast<const unsigned char*>(fData.data());
	const unsigned char* pattern = reinterpret_cast<const unsigned char*>(string);
	// A pattern longer than the searched part makes at negative, so the loop never runs; this
	// needs a signed index.
	for (int32 at = end - length; at >= 0; at--) {
		if (CompareBytes(data + at, pattern, size_t(length), ignoreCase) == 0)
			return at;
	}
	return B_ERROR;
}

int32 BString::FindFirst(const BString& string) const
{
	return _FindFirst(string.String(), 0, false);
}

int32 BString::FindFirst(const char* string) const
{
	return _FindFirst(string, 0, false);
}

int32 BString::FindFirst(const BString& string, int32 fromOffset) const
{
	return _FindFirst(string.String(), fromOffset, false);
}

int32 BString::FindFirst(const char* string, int32 fromOffset) const
{
	return _FindFirst(string, fromOffset, false);
}

int32 BString::FindFirst(char c) const
{
	return FindFirst(c, 0);
}

int32 BString::FindFirst(char c, int32 fromOffset) const
{
	if (fromOffset < 0 || fromOffset >= Length())
		return B_ERROR;
	size_t at = fData.find(c, size_t(fromOffset));
	return at == std::string::npos ? B_ERROR : int32(at);
}

int32 BString::FindLast(const BString& string) const
{
	return _FindLast(string.String(), Length(), false);
}

int32 BString::FindLast(const char* string) const
{
	return _FindLast(string, Length(), false);
}

int32 BString::FindLast(const BString& string, int32 beforeOffset) const
{
	return _FindLast(string.String(), beforeOffset, false);
}

int32 BString::FindLast(const char* string, int32 beforeOffset) const
{
	return _FindLast(string, beforeOffset, false);
}

int32 BString::FindLast(char c) const
{
	// For an empty string this passes -1, which the overload answers with B_ERROR.
	return FindLast(c, Length() - 1);
}

// Here beforeOffset is the last index looked at, so a match at that very offset counts.
int32 BString::FindLast(char c, int32 beforeOffset) const
{
	if (beforeOffset < 0 || fData.empty())
		return B_ERROR;
	size_t at = fData.rfind(c, size_t(std::min(beforeOffset, Length() - 1)));
	return at == std::string::npos ? B_ERROR : int32(at);
}

int32 BString::IFindFirst(const BString& string) const
{
	return _FindFirst(string.String(), 0, true);
}

int32 BString::IFindFirst(const char* string) const
{
	return _FindFirst(string, 0, true);
}

int32 BString::IFindFirst(const BString& string, int32 fromOffset) const
{
	return _FindFirst(string.String(), fromOffset, true);
}

int32 BString::IFindFirst(const char* string, int32 fromOffset) const
{
	return _FindFirst(string, fromOffset, true);
}

int32 BString::IFindLast(const BString& string) const
{
	return _FindLast(string.String(), Length(), true);
}

int32 BString::IFindLast(const char* string) const
{
	return _FindLast(string, Length(), true);
}

int32 BString::IFindLast(const BString& string, int32 beforeOffset) const
{
	return _FindLast(string.String(), beforeOffset, true);
}

int32 BString::IFindLast(const char* string, int32 beforeOffset) const
{
	return _FindLast(string, beforeOffset, true);
}

BString& BString::ReplaceFirst(char replaceThis, char withThis)
{
	int32 at = FindFirst(replaceThis);
	if (at >= 0)
		fData[size_t(at)] = withThis;
	return *this;
}

BString& BString::ReplaceLast(char replaceThis, char withThis)
{
	int32 at = FindLast(replaceThis);
	if (at >= 0)
		fData[size_t(at)] = withThis;
	return *this;
}

BString& BString::ReplaceAll(char replaceThis, char withThis, int32 fromOffset)
{
	// Length() is enough as a limit, as each byte is replaced at most once.
	return Replace(replaceThis, withThis, Length(), fromOffset);
}

BString& BString::Replace(char replaceThis, char withThis, int32 maxReplaceCount, int32 fromOffset)
{
	for (int32 at = std::max(fromOffset, int32(0)); at < Length() && maxReplaceCount > 0; at++) {
		if (fData[size_t(at)] == replaceThis) {
			fData[size_t(at)] = withThis;
			maxReplaceCount--;
		}
	}
	return *this;
}

BString& BString::_ReplaceMany(const char* replaceThis, const char* withThis, int32 maxCount,
	int32 fromOffset, bool ignoreCase)
{
	// An empty pattern would match at every offset, so it is refused here.
	if (replaceThis == nullptr || *replaceThis == '\0' || maxCount <= 0)
		return *this;
	// withThis may point into fData, which the loop rewrites.
	std::string with(Safe(withThis));
	size_t length = strlen(replaceThis);
	int32 at = _FindFirst(replaceThis, std::max(fromOffset, int32(0)), ignoreCase);
	while (at >= 0 && maxCount-- > 0) {
		fData.replace(size_t(at), length, with);
		// Searching resumes behind the inserted text, so replacements are not searched again.
		// Replacing "a" by "aa" in "aaa" hits offsets 0, 2 and 4 and ends with six letters.
		at = _FindFirst(replaceThis, at + int32(with.size()), ignoreCase);
	}
	return *this;
}

BString& BString::ReplaceFirst(const char* replaceThis, const char* withThis)
{
	return _ReplaceMany(replaceThis, withThis, 1, 0, false);
}

BString& BString::ReplaceLast(const char* replaceThis, const char* withThis)
{
	if (replaceThis == nullptr || *replaceThis == '\0')
		return *this;
	int32 at = FindLast(replaceThis);
	if (at >= 0) {
		// Copied before replace, in case withThis points into fData.
		std::string with(Safe(withThis));
		fData.replace(size_t(at), strlen(replaceThis), with);
	}
	return *this;
}

BString& BString::ReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset)
{
	return _ReplaceMany(replaceThis, withThis, INT32_MAX, fromOffset, false);
}

BString& BString::Replace(const char* replaceThis, const char* withThis, int32 maxReplaceCount,
	int32 fromOffset)
{
	return _ReplaceMany(replaceThis, withThis, maxReplaceCount, fromOffset, false);
}

BString& BString::IReplaceAll(const char* replaceThis, const char* withThis, int32 fromOffset)
{
	return _ReplaceMany(replaceThis, withThis, INT32_MAX, fromOffset, true);
}

BString& BString::ReplaceSet(const char* setOfChars, char with)
{
	const char* set = Safe(setOfChars);
	for (char& c : fData) {
		// strchr would find a zero byte as the set's terminator, so zeros are excluded first.
		if (c != '\0' && strchr(set, c) != nullptr)
			c = with;
	}
	return *this;
}

char& BString::operator[](int32 index)
{
	if (index < 0 || index >= Length()) {
		// Out of range writes land here rather than outside the buffer.
		thread_local char scratch;
		// Reset on each use, so that an earlier stray write is not read back.
		scratch = '\0';
		return scratch;
	}
	return fData[size_t(index)];
}

char BString::ByteAt(int32 index) const
{
	if (index < 0 || index >= Length())
		return '\0';
	return fData[size_t(index)];
}

BString& BString::SetByteAt(int32 index, char c)
{
	if (index >= 0 && index < Length())
		fData[size_t(index)] = c;
	return *this;
}

// Gives direct access to at least maxLength bytes, growing with zeros but never shrinking. The
// pointer holds only until the string is next changed; UnlockBuffer then sets the final length.
char* BString::LockBuffer(int32 maxLength)
{
	if (maxLength > Length())
		fData.resize(size_t(maxLength), '\0');
	return fData.data();
}

BString& BString::UnlockBuffer(int32 length)
{
	// A negative or too large length means: up to the first zero byte. After LockBuffer(16) on an
	// empty string and writing "abc", UnlockBuffer(-1) finds 3.
	if (length < 0 || length > Length())
		length = int32(strnlen(fData.data(), fData.size()));
	fData.resize(size_t(length));
	return *this;
}

BString& BString::ToLower()
{
	// tolower is undefined for negative values other than EOF, and char may be signed, hence the
	// cast. Bytes are converted singly, not as UTF-8 characters.
	for (char& c : fData)
		c = char(tolower(static_cast<unsigned char>(c)));
	return *this;
}

BString& BString::ToUpper()
{
	for (char& c : fData)
		c = char(toupper(static_cast<unsigned char>(c)));
	return *this;
}

BString& BString::Capitalize()
{
	ToLower();
	if (!fData.empty())
		fData[0] = char(toupper(static_cast<unsigned char>(fData[0])));
	return *this;
}

// Any byte that is not a letter ends a word, digits included: "foo2bar" becomes "Foo2Bar".
BString& BString::CapitalizeEachWord()
{
	bool wordStart = true;
	for (char& c : fData) {
		unsigned char u = static_cast<unsigned char>(c);
		if (isalpha(u)) {
			c = char(wordStart ? toupper(u) : tolower(u));
			wordStart = false;
		} else {
			wordStart = true;
		}
	}
	return *this;
}

BString& BString::Trim()
{
	auto space = [](char c) { return isspace(static_cast<unsigned char>(c)) != 0; };
	// The end is trimmed first; for an all-blank string it reaches 0, and the start loop stops at
	// once.
	size_t end = fData.size();
	while (end > 0 && space(fData[end - 1]))
		end--;
	size_t start = 0;
	while (start < end && space(fData[start]))
		start++;
	fData = fData.substr(start, end - start);
	return *this;
}

BString& BString::operator<<(const char* string)
{
	return Append(string);
}

BString& BString::operator<<(const BString& string)
{
	return Append(string);
}

BString& BString::operator<<(char c)
{
	return *this += c;
}

BString& BString::operator<<(bool value)
{
	return Append(value ? "true" : "false");
}

BString& BString::operator<<(int value)
{
	fData += std::to_string(value);
	return *this;
}

BString& BString::operator<<(unsigned int value)
{
	fData += std::to_string(value);
	return *this;
}

BString& BString::operator<<(long value)
{
	fData += std::to_string(value);
	return *this;
}

BString& BString::operator<<(unsigned long value)
{
	fData += std::to_string(value);
	return *this;
}

BString& BString::operator<<(long long value)
{
	fData += std::to_string(value);
	return *this;
}

BString& BString::operator<<(unsigned long long value)
{
	fData += std::to_string(value);
	return *this;
}

BString& BString::operator<<(float value)
{
	return *this << double(value);
}

// Writes two decimals, so 3.14159 appends 3.14; float values take the same path.
BString& BString::operator<<(double value)
{
	char buffer[64];
	snprintf(buffer, sizeof(buffer), "%.2f", value);
	return Append(buffer);
}

// The operands are swapped, so the sign is reversed: a < b holds when b compares greater than a.
// The operators below follow the same pattern.
bool operator<(const char* a, const BString& b)
{
	return b.Compare(a) > 0;
}

bool operator<=(const char* a, const BString& b)
{
	return b.Compare(a) >= 0;
}

bool operator==(const char* a, const BString& b)
{
	return b.Compare(a) == 0;
}

bool operator>(const char* a, const BString& b)
{
	return b.Compare(a) < 0;
}

bool operator>=(const char* a, const BString& b)
{
	return b.Compare(a) <= 0;
}

bool operator!=(const char* a, const BString& b)
{
	return b.Compare(a) != 0;
}

int Compare(const BString& a, const BString& b)
{
	return a.Compare(b);
}

int ICompare(const BString& a, const BString& b)
{
	return a.ICompare(b);
}

// Compares the strings, not the addresses; both pointers must be non-null.
int Compare(const BString* a, const BString* b)
{
	return a->Compare(*b);
}

int ICompare(const BString* a, const BString* b)
{
	return a->ICompare(*b);
}
