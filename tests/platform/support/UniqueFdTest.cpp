/*
 * Follows pipe descriptors through moving, releasing, assigning and resetting an owner, and asks
 * the system after each step which of them are still open.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <utility>

#include "UniqueFd.h"

namespace {

bool IsOpen(int fd)
{
	// Reading the descriptor flags changes nothing and fails on a closed descriptor.
	return fcntl(fd, F_GETFD) != -1;
}

// A pipe's two ends, closed by hand only where a test keeps one past its owner.
TEST(UniqueFd, ClosesOnceWhereverItsOwnershipEnds)
{
	int ends[2];
	ASSERT_EQ(pipe(ends), 0);
	{
		layer::UniqueFd read(ends[0]);
		layer::UniqueFd moved(std::move(read));
		EXPECT_FALSE(read.IsValid());
		EXPECT_EQ(moved.Get(), ends[0]);
		EXPECT_TRUE(IsOpen(ends[0]));

		layer::UniqueFd write(ends[1]);
		int kept = write.Release();
		EXPECT_EQ(kept, ends[1]);
		EXPECT_FALSE(write.IsValid());
	}
	// Has to be checked before the next pipe is made, which may reuse the freed number.
	EXPECT_FALSE(IsOpen(ends[0]));
	EXPECT_TRUE(IsOpen(ends[1]));

	layer::UniqueFd again(ends[1]);
	int other[2];
	ASSERT_EQ(pipe(other), 0);
	layer::UniqueFd target(other[0]);
	target = std::move(again);
	EXPECT_FALSE(IsOpen(other[0]));
	EXPECT_EQ(target.Get(), ends[1]);
	target.Reset(other[1]);
	EXPECT_FALSE(IsOpen(ends[1]));
	EXPECT_TRUE(IsOpen(other[1]));
}

}  // namespace
