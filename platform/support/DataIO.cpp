/*
 * Implements byte streams in layers: a base whose Read and Write refuse with B_NOT_ALLOWED, a
 * positioned layer that builds both from ReadAt, WriteAt, Seek and Position, and two memory
 * streams, one over a caller's buffer and one that grows its own. A transfer returns the number of
 * bytes moved or a negative status, and 0 means that nothing more can be moved. The Exactly
 * methods repeat such calls until the whole request is done. Both memory streams seek through
 * SeekTarget, which allows a position past the end.
 */
#include "DataIO.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Caps positions so that position + size never overflows off_t or size_t.
constexpr off_t kMaxPosition = off_t(std::numeric_limits<ssize_t>::max() / 2);

// Returns the new absolute position, or B_BAD_VALUE for an unknown mode, a negative target or one
// pushed past kMaxPosition. That status is negative, so callers tell the two apart by sign. With
// current 10 and SEEK_CUR, -4 gives 6, while -11 would give -1 and is refused.
off_t SeekTarget(off_t position, uint32 seekMode, off_t current, off_t end)
{
	off_t base;
	switch (seekMode) {
		case SEEK_SET: base = 0; break;
		case SEEK_CUR: base = current; break;
		case SEEK_END: base = end; break;
		default: return B_BAD_VALUE;
	}
	// Subtracting from the limit, instead of adding first, keeps the test itself from overflowing.
	if ((position > 0 && base > kMaxPosition - position) || base + position < 0)
		return B_BAD_VALUE;
	return base + position;
}

}  // namespace

BDataIO::BDataIO() = default;

BDataIO::~BDataIO() = default;

ssize_t BDataIO::Read(void*, size_t)
{
	return B_NOT_ALLOWED;
}

ssize_t BDataIO::Write(const void*, size_t)
{
	return B_NOT_ALLOWED;
}

status_t BDataIO::Flush()
{
	return B_OK;
}

// Loops because Read may return fewer bytes than asked for. _bytesRead, if given, is set on
// failure too: wanting 10 and getting 6 and then 0 yields B_PARTIAL_READ and 6.
status_t BDataIO::ReadExactly(void* buffer, size_t size, size_t* _bytesRead)
{
	char* out = static_cast<char*>(buffer);
	size_t done = 0;
	status_t status = B_OK;
	while (done < size) {
		ssize_t read = Read(out + done, size - done);
		if (read < 0) {
			status = status_t(read);
			break;
		}
		if (read == 0) {
			status = B_PARTIAL_READ;
			break;
		}
		done += size_t(read);
	}
	if (_bytesRead != nullptr)
		*_bytesRead = done;
	return status;
}

status_t BDataIO::WriteExactly(const void* buffer, size_t size, size_t* _bytesWritten)
{
	const char* in = static_cast<const char*>(buffer);
	size_t done = 0;
	status_t status = B_OK;
	while (done < size) {
		ssize_t written = Write(in + done, size - done);
		if (written < 0) {
			status = status_t(written);
			break;
		}
		if (written == 0) {
			status = B_PARTIAL_WRITE;
			break;
		}
		done += size_t(written);
	}
	if (_bytesWritten != nullptr)
		*_bytesWritten = done;
	return status;
}

BPositionIO::BPositionIO() = default;

BPositionIO::~BPositionIO() = default;

ssize_t BPositionIO::Read(void* buffer, size_t size)
{
	off_t position = Position();
	ssize_t read = ReadAt(position, buffer, size);
	// The position moves by what was read, not by size, and stays put on an error or at the end.
	if (read > 0)
		Seek(position + read, SEEK_SET);
	return read;
}

ssize_t BPositionIO::Write(const void* buffer, size_t size)
{
	off_t position = Position();
	ssize_t written = WriteAt(position, buffer, size);
	if (written > 0)
		Seek(position + written, SEEK_SET);
	return written;
}

// Works by explicit offset: each round reads at position + done, and the loop itself never seeks.
status_t BPositionIO::ReadAtExactly(off_t position, void* buffer, size_t size, size_t* _bytesRead)
{
	char* out = static_cast<char*>(buffer);
	size_t done = 0;
	status_t status = B_OK;
	while (done < size) {
		ssize_t read = ReadAt(position + off_t(done), out + done, size - done);
		if (read < 0) {
			status = status_t(read);
			break;
		}
		if (read == 0) {
			status = B_PARTIAL_READ;
			break;
		}
		done += size_t(read);
	}
	if (_bytesRead != nullptr)
		*_bytesRead = done;
	return status;
}

status_t BPositionIO::WriteAtExactly(off_t position, const void* buffer, size_t size,
	size_t* _bytesWritten)
{
	const char* in = static_cast<const char*>(buffer);
	size_t done = 0;
	status_t status = B_OK;
	while (done < size) {
		ssize_t written = WriteAt(position + off_t(done), in + done, size - done);
		if (written < 0) {
			status = status_t(written);
			break;
		}
		if (written == 0) {
			status = B_PARTIAL_WRITE;
			break;
		}
		done += size_t(written);
	}
	if (_bytesWritten != nullptr)
		*_bytesWritten = done;
	return status;
}

status_t BPositionIO::SetSize(off_t)
{
	return B_ERROR;
}

status_t BPositionIO::GetSize(off_t* size) const
{
	if (size == nullptr)
		return B_BAD_VALUE;
	// Seek is not const, but going to the end and back leaves the stream as it was.
	BPositionIO* self = const_cast<BPositionIO*>(this);
	off_t current = Position();
	off_t end = self->Seek(0, SEEK_END);
	if (end < 0)
		return status_t(end);
	self->Seek(current, SEEK_SET);
	*size = end;
	return B_OK;
}

// The caller keeps ownership of data, which must outlive this object. fLength is the readable
// content and fBufferSize the room for writes; null data makes both 0.
BMemoryIO::BMemoryIO(void* data, size_t length)
	: fReadOnly(false), fBuffer(static_cast<char*>(data)), fLength(data ? length : 0),
	  fBufferSize(data ? length : 0)
{
}

// The const is cast away only for storage: fReadOnly makes WriteAt and SetSize refuse before they
// touch anything.
BMemoryIO::BMemoryIO(const void* data, size_t length)
	: fReadOnly(true), fBuffer(const_cast<char*>(static_cast<const char*>(data))),
	  fLength(data ? length : 0), fBufferSize(data ? length : 0)
{
}

BMemoryIO::~BMemoryIO() = default;

ssize_t BMemoryIO::ReadAt(off_t position, void* buffer, size_t size)
{
	if (buffer == nullptr || position < 0)
		return B_BAD_VALUE;
	if (size_t(position) >= fLength)
		return 0;
	size_t count = std::min(size, fLength - size_t(position));
	memcpy(buffer, fBuffer + position, count);
	return ssize_t(count);
}

ssize_t BMemoryIO::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (fReadOnly)
		return B_NOT_ALLOWED;
	if (buffer == nullptr || position < 0)
		return B_BAD_VALUE;
	if (size_t(position) >= fBufferSize)
		return 0;
	// A write may go past fLength but not past fBufferSize. With 10 bytes of room and fLength 4,
	// writing 5 bytes at position 8 stores 2 and raises fLength to 10.
	size_t count = std::min(size, fBufferSize - size_t(position));
	memcpy(fBuffer + position, buffer, count);
	fLength = std::max(fLength, size_t(position) + count);
	return ssize_t(count);
}

off_t BMemoryIO::Seek(off_t position, uint32 seekMode)
{
	off_t target = SeekTarget(position, seekMode, fPosition, off_t(fLength));
	if (target < 0)
		return target;
	fPosition = target;
	return fPosition;
}

status_t BMemoryIO::SetSize(off_t size)
{
	if (fReadOnly)
		return B_NOT_ALLOWED;
	// The size can grow back up to fBufferSize but not beyond, since the caller's buffer can't be
	// enlarged.
	if (size < 0 || size_t(size) > fBufferSize)
		return B_BAD_VALUE;
	fLength = size_t(size);
	return B_OK;
}

BMallocIO::BMallocIO() = default;

BMallocIO::~BMallocIO() = default;

ssize_t BMallocIO::ReadAt(off_t position, void* buffer, size_t size)
{
	if (buffer == nullptr || position < 0)
		return B_BAD_VALUE;
	if (size_t(position) >= fData.size() || size == 0)
		return 0;
	size_t count = std::min(size, fData.size() - size_t(position));
	memcpy(buffer, fData.data() + position, count);
	return ssize_t(count);
}

ssize_t BMallocIO::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (buffer == nullptr || position < 0 || position > kMaxPosition
		|| size > size_t(kMaxPosition))
		return B_BAD_VALUE;
	if (size == 0)
		return 0;
	// Both terms are at most kMaxPosition, so the sum can't overflow. Growing fills a gap before
	// position with zeros: writing 2 bytes at 5 into an empty stream gives size 7, with bytes 0 to
	// 4 zero.
	size_t end = size_t(position) + size;
	try {
		if (end > fData.size())
			fData.resize(end);
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	memcpy(fData.data() + position, buffer, size);
	return ssize_t(size);
}

off_t BMallocIO::Seek(off_t position, uint32 seekMode)
{
	off_t target = SeekTarget(position, seekMode, fPosition, off_t(fData.size()));
	if (target < 0)
		return target;
	fPosition = target;
	return fPosition;
}

status_t BMallocIO::SetSize(off_t size)
{
	if (size < 0 || size > kMaxPosition)
		return B_BAD_VALUE;
	try {
		// Shrinking drops the tail but leaves fPosition alone, so it may then lie past the end,
		// where ReadAt returns 0.
		fData.resize(size_t(size));
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	return B_OK;
}

void BMallocIO::SetBlockSize(size_t)
{
	// The vector grows geometrically on its own.
}
