#ifndef _STORAGE_FILE_DESCRIPTOR_H
#define _STORAGE_FILE_DESCRIPTOR_H

#include <unistd.h>

// Owns one host file descriptor.
class FileDescriptor {
public:
	FileDescriptor() : fFd(-1) {}
	explicit FileDescriptor(int fd) : fFd(fd) {}
	FileDescriptor(const FileDescriptor&) = delete;
	FileDescriptor& operator=(const FileDescriptor&) = delete;
	FileDescriptor(FileDescriptor&& other) noexcept : fFd(other.Release()) {}
	FileDescriptor& operator=(FileDescriptor&& other) noexcept
	{
		if (this != &other)
			Reset(other.Release());
		return *this;
	}
	~FileDescriptor() { Reset(); }

	int Get() const { return fFd; }
	bool IsValid() const { return fFd >= 0; }
	int Release()
	{
		int fd = fFd;
		fFd = -1;
		return fd;
	}
	void Reset(int fd = -1)
	{
		if (fFd >= 0)
			close(fFd);
		fFd = fd;
	}

private:
	int fFd;
};

#endif
