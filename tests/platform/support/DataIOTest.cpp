/*
 * Exercises reading, writing, seeking and resizing on a growing memory stream and on one bound to
 * a caller's buffer. The last test covers the exact-length calls, which turn a short transfer into
 * an error but still report the bytes moved.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "DataIO.h"

namespace {

TEST(MallocIO, GrowsOnWriteAndReadsBack)
{
	BMallocIO io;
	EXPECT_EQ(io.Write("hello", 5), 5);
	EXPECT_EQ(io.Position(), 5);
	// Writing past the end fills the gap with zeros.
	EXPECT_EQ(io.WriteAt(8, "!", 1), 1);
	EXPECT_EQ(io.BufferLength(), 9u);
	EXPECT_EQ(std::string(static_cast<const char*>(io.Buffer()), 9),
		std::string("hello\0\0\0!", 9));
	off_t size = 0;
	ASSERT_EQ(io.GetSize(&size), B_OK);
	EXPECT_EQ(size, 9);
	// WriteAt and GetSize leave the position where Write put it.
	EXPECT_EQ(io.Position(), 5);

	char buffer[16] = {};
	EXPECT_EQ(io.Seek(1, SEEK_SET), 1);
	// From position 1 only 8 of the 9 bytes remain, so a request for 16 is cut to 8.
	EXPECT_EQ(io.Read(buffer, sizeof(buffer)), 8);
	EXPECT_EQ(io.Read(buffer, sizeof(buffer)), 0);
	EXPECT_EQ(io.ReadAt(100, buffer, 4), 0);
	EXPECT_EQ(io.Seek(-2, SEEK_END), 7);
	EXPECT_EQ(io.Seek(-100, SEEK_CUR), B_BAD_VALUE);
	// The refused seek left the position at 9 - 2 = 7.
	EXPECT_EQ(io.Position(), 7);
	EXPECT_EQ(io.ReadAt(-1, buffer, 1), B_BAD_VALUE);
	EXPECT_EQ(io.WriteAt(-1, buffer, 1), B_BAD_VALUE);

	ASSERT_EQ(io.SetSize(2), B_OK);
	EXPECT_EQ(io.BufferLength(), 2u);
	EXPECT_EQ(io.SetSize(-1), B_BAD_VALUE);
}

TEST(MemoryIO, StaysInsideTheCallersBuffer)
{
	char storage[8] = {};
	BMemoryIO io(storage, 4);
	EXPECT_EQ(io.Write("abcdef", 6), 4);
	EXPECT_EQ(io.Write("x", 1), 0);
	// The fifth byte, just past the 4 handed over, must still be zero.
	EXPECT_EQ(std::string(storage, 5), std::string("abcd\0", 5));
	EXPECT_EQ(io.SetSize(5), B_BAD_VALUE);
	ASSERT_EQ(io.SetSize(2), B_OK);
	char buffer[8] = {};
	EXPECT_EQ(io.ReadAt(0, buffer, 8), 2);

	const char text[] = "read only";
	// The cast to const void* picks the read-only constructor.
	BMemoryIO reader(static_cast<const void*>(text), 4);
	EXPECT_EQ(reader.Write("zz", 2), B_NOT_ALLOWED);
	EXPECT_EQ(reader.Read(buffer, 8), 4);
	EXPECT_EQ(std::string(buffer, 4), "read");
}

TEST(DataIO, ExactlyReportsAShortStream)
{
	const char text[] = "abc";
	BMemoryIO io(static_cast<const void*>(text), 3);
	char buffer[8];
	size_t read = 0;
	EXPECT_EQ(io.ReadExactly(buffer, 5, &read), B_PARTIAL_READ);
	EXPECT_EQ(read, 3u);
	char storage[2];
	BMemoryIO small(storage, 2);
	size_t written = 0;
	EXPECT_EQ(small.WriteExactly("xyz", 3, &written), B_PARTIAL_WRITE);
	EXPECT_EQ(written, 2u);
}

}  // namespace
