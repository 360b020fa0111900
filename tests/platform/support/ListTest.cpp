/*
 * Exercises BList, an ordered list of untyped pointers, through adding, removing, moving, merging,
 * sorting and iterating. The fixture fills the list with addresses from a small array and reads it
 * back as numbers, so an expected order can be written as plain values. Many checks sit right at
 * the end of the list, where an index stops being valid.
 */
#include <gtest/gtest.h>

#include <vector>

#include "List.h"

namespace {

// A list of pointers into a fixed array, so items can be named by their value.
class ListTest : public testing::Test {
protected:
	void Fill(std::initializer_list<int> indexes)
	{
		for (int i : indexes)
			list.AddItem(&values[i]);
	}
	std::vector<int> Contents() const
	{
		std::vector<int> out;
		for (int32 i = 0; i < list.CountItems(); i++)
			out.push_back(*static_cast<int*>(list.ItemAt(i)));
		return out;
	}

	// Each value equals its index, so Fill({1, 3}) reads back as {1, 3}. The list holds addresses
	// into this array, which must stay in place.
	int values[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
	BList list;
};

TEST_F(ListTest, AddsAtIndexAndRefusesOutOfRange)
{
	Fill({1, 3});
	EXPECT_TRUE(list.AddItem(&values[2], 1));
	EXPECT_TRUE(list.AddItem(&values[0], 0));
	// An index equal to the count, here 4, appends. Index 6 in a list of 5 would leave a gap and
	// is refused.
	EXPECT_TRUE(list.AddItem(&values[4], 4));
	EXPECT_FALSE(list.AddItem(&values[9], 6));
	EXPECT_FALSE(list.AddItem(&values[9], -1));
	EXPECT_EQ(Contents(), (std::vector<int>{0, 1, 2, 3, 4}));
	EXPECT_EQ(list.FirstItem(), &values[0]);
	EXPECT_EQ(list.LastItem(), &values[4]);
	EXPECT_EQ(list.ItemAt(5), nullptr);
	EXPECT_EQ(list.ItemAt(-1), nullptr);
	EXPECT_EQ(list.ItemAtFast(2), &values[2]);
	EXPECT_EQ(static_cast<void**>(list.Items())[3], &values[3]);
}

TEST_F(ListTest, RemovesByIndexPointerAndRange)
{
	Fill({0, 1, 2, 3, 4, 5});
	// The int32 cast selects removal by index, which returns the item; removal by pointer returns
	// a bool.
	EXPECT_EQ(list.RemoveItem(int32(1)), &values[1]);
	EXPECT_EQ(list.RemoveItem(int32(10)), nullptr);
	EXPECT_TRUE(list.RemoveItem(&values[4]));
	EXPECT_FALSE(list.RemoveItem(&values[4]));
	EXPECT_EQ(Contents(), (std::vector<int>{0, 2, 3, 5}));
	// A count past the end is cut: from {0, 2, 3, 5} the three items after the first go.
	EXPECT_TRUE(list.RemoveItems(1, 100));
	EXPECT_EQ(Contents(), (std::vector<int>{0}));
	EXPECT_FALSE(list.RemoveItems(1, 1));
	list.MakeEmpty();
	EXPECT_TRUE(list.IsEmpty());
	EXPECT_EQ(list.FirstItem(), nullptr);
	EXPECT_EQ(list.LastItem(), nullptr);
}

TEST_F(ListTest, FindsReplacesSwapsAndMoves)
{
	Fill({0, 1, 2, 3});
	EXPECT_EQ(list.IndexOf(&values[2]), 2);
	EXPECT_EQ(list.IndexOf(&values[7]), -1);
	EXPECT_TRUE(list.HasItem(&values[3]));
	EXPECT_TRUE(list.ReplaceItem(0, &values[9]));
	EXPECT_FALSE(list.ReplaceItem(4, &values[9]));
	// The replacement left {9, 1, 2, 3}, so swapping the ends gives {3, 1, 2, 9}.
	EXPECT_TRUE(list.SwapItems(0, 3));
	EXPECT_FALSE(list.SwapItems(0, 4));
	EXPECT_EQ(Contents(), (std::vector<int>{3, 1, 2, 9}));
	// The target is the index the item has afterwards: 3 leaves slot 0, the others move up, and it
	// lands in slot 2.
	EXPECT_TRUE(list.MoveItem(0, 2));
	EXPECT_EQ(Contents(), (std::vector<int>{1, 2, 3, 9}));
	EXPECT_TRUE(list.MoveItem(3, 0));
	EXPECT_EQ(Contents(), (std::vector<int>{9, 1, 2, 3}));
	EXPECT_FALSE(list.MoveItem(0, 4));
}

TEST_F(ListTest, AddListInsertsACopyEvenOfItself)
{
	Fill({1, 2});
	BList other;
	other.AddItem(&values[7]);
	EXPECT_TRUE(list.AddList(&other, 1));
	// Source and target are the same list here, so the three items must be doubled to six without
	// reading ones just added.
	EXPECT_TRUE(list.AddList(&list));
	EXPECT_EQ(Contents(), (std::vector<int>{1, 7, 2, 1, 7, 2}));
	EXPECT_FALSE(list.AddList(nullptr));
	BList copy(list);
	EXPECT_EQ(copy, list);
}

// The arguments point at list slots, and each slot holds a pointer to an int, hence two
// dereferences.
int CompareValues(const void* a, const void* b)
{
	int x = **static_cast<int* const*>(a);
	int y = **static_cast<int* const*>(b);
	return x - y;
}

// Ignores its arguments and cycles through -1, 0 and 1, so no consistent order exists.
int Inconsistent(const void*, const void*)
{
	static int flip = 0;
	return (flip++ % 3) - 1;
}

TEST_F(ListTest, SortsWithQsortStyleComparator)
{
	Fill({5, 3, 9, 0, 3, 7, 1});
	list.SortItems(CompareValues);
	EXPECT_EQ(Contents(), (std::vector<int>{0, 1, 3, 3, 5, 7, 9}));
}

TEST_F(ListTest, SortWithInconsistentComparatorKeepsEveryItem)
{
	Fill({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
	list.SortItems(Inconsistent);
	std::vector<int> contents = Contents();
	// The order after such a sort is arbitrary; sorting the values again shows whether one was
	// lost or doubled.
	std::sort(contents.begin(), contents.end());
	EXPECT_EQ(contents, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8,
		9, 9}));
}

TEST_F(ListTest, DoForEachStopsWhenToldTo)
{
	Fill({1, 2, 3, 4});
	int sum = 0;
	list.DoForEach([](void* item, void* arg) {
		int value = *static_cast<int*>(item);
		*static_cast<int*>(arg) += value;
		// Returning true ends the walk, so the sum is 1 + 2 + 3 and 4 is not visited.
		return value == 3;
	}, &sum);
	EXPECT_EQ(sum, 6);
}

}  // namespace
