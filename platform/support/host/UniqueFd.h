/*
 * Closes a file descriptor when its owner is destroyed; moves hand it over through Release, which
 * leaves -1 behind, so the old owner closes nothing.
 */
#ifndef _LAYER_UNIQUE_FD_H
#define _LAYER_UNIQUE_FD_H

#include <unistd.h>

namespace layer {

// Owns one host file descriptor.
class UniqueFd {
public:
	UniqueFd() = default;
	explicit UniqueFd(int fd) : fFd(fd) {}
	~UniqueFd() { Reset(); }
	UniqueFd(UniqueFd&& other) noexcept : fFd(other.Release()) {}
	UniqueFd& operator=(UniqueFd&& other) noexcept
	{
		// Without this check a self-move would close the descriptor and lose it.
		if (this != &other) {
			Reset();
			fFd = other.Release();
		}
		return *this;
	}
	UniqueFd(const UniqueFd&) = delete;
	UniqueFd& operator=(const UniqueFd&) = delete;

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
			::close(fFd);
		fFd = fd;
	}

private:
	int fFd = -1;
};

}  // namespace layer

#endif
