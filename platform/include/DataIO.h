#ifndef _DATA_IO_H
#define _DATA_IO_H

#include <cstdio>  // SEEK_SET, SEEK_CUR, SEEK_END
#include <vector>

#include "SupportDefs.h"

// A stream of bytes. Read and Write return the count moved or a negative status.
class BDataIO {
public:
	BDataIO();
	virtual ~BDataIO();

	virtual ssize_t Read(void* buffer, size_t size);
	virtual ssize_t Write(const void* buffer, size_t size);
	virtual status_t Flush();

	// All of size or an error (B_PARTIAL_READ/B_PARTIAL_WRITE when the stream ran dry).
	status_t ReadExactly(void* buffer, size_t size, size_t* _bytesRead = nullptr);
	status_t WriteExactly(const void* buffer, size_t size, size_t* _bytesWritten = nullptr);

private:
	BDataIO(const BDataIO&) = delete;
	BDataIO& operator=(const BDataIO&) = delete;
};

// A stream with a position.
class BPositionIO : public BDataIO {
public:
	BPositionIO();
	~BPositionIO() override;

	ssize_t Read(void* buffer, size_t size) override;
	ssize_t Write(const void* buffer, size_t size) override;

	virtual ssize_t ReadAt(off_t position, void* buffer, size_t size) = 0;
	virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size) = 0;
	status_t ReadAtExactly(off_t position, void* buffer, size_t size, size_t* _bytesRead = nullptr);
	status_t WriteAtExactly(off_t position, const void* buffer, size_t size,
		size_t* _bytesWritten = nullptr);

	virtual off_t Seek(off_t position, uint32 seekMode) = 0;
	virtual off_t Position() const = 0;

	virtual status_t SetSize(off_t size);
	virtual status_t GetSize(off_t* size) const;
};

// A stream over a caller's fixed buffer; the const form is read-only.
class BMemoryIO : public BPositionIO {
public:
	BMemoryIO(void* data, size_t length);
	BMemoryIO(const void* data, size_t length);
	~BMemoryIO() override;

	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 seekMode) override;
	off_t Position() const override { return fPosition; }
	// Only within the buffer's capacity.
	status_t SetSize(off_t size) override;

private:
	bool fReadOnly;
	char* fBuffer;  // the caller's
	size_t fLength;
	size_t fBufferSize;
	off_t fPosition = 0;
};

// A stream in memory that grows as it is written.
class BMallocIO : public BPositionIO {
public:
	BMallocIO();
	~BMallocIO() override;

	ssize_t ReadAt(off_t position, void* buffer, size_t size) override;
	ssize_t WriteAt(off_t position, const void* buffer, size_t size) override;
	off_t Seek(off_t position, uint32 seekMode) override;
	off_t Position() const override { return fPosition; }
	status_t SetSize(off_t size) override;

	void SetBlockSize(size_t blockSize);
	const void* Buffer() const { return fData.data(); }
	size_t BufferLength() const { return fData.size(); }

private:
	std::vector<char> fData;
	off_t fPosition = 0;
};

#endif
