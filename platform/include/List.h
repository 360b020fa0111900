#ifndef _B_LIST_H
#define _B_LIST_H

#include <vector>

#include "SupportDefs.h"

// An ordered list of untyped pointers. The list never owns what its items point to.
class BList {
public:
	BList(int32 count = 20);
	BList(const BList& other);
	~BList();

	BList& operator=(const BList& other);
	bool operator==(const BList& other) const { return fItems == other.fItems; }
	bool operator!=(const BList& other) const { return !(*this == other); }

	bool AddItem(void* item);
	bool AddItem(void* item, int32 index);
	bool AddList(const BList* list);
	bool AddList(const BList* list, int32 index);

	bool RemoveItem(void* item);
	void* RemoveItem(int32 index);
	bool RemoveItems(int32 index, int32 count);
	bool ReplaceItem(int32 index, void* item);
	void MakeEmpty();

	// compareFunc gets pointers to two item slots (each a void**), as qsort would.
	void SortItems(int (*compareFunc)(const void*, const void*));
	bool SwapItems(int32 indexA, int32 indexB);
	bool MoveItem(int32 fromIndex, int32 toIndex);

	void* ItemAt(int32 index) const;
	void* ItemAtFast(int32 index) const { return fItems[size_t(index)]; }
	void* FirstItem() const;
	void* LastItem() const;
	void* Items() const;

	bool HasItem(const void* item) const { return IndexOf(item) >= 0; }
	int32 IndexOf(const void* item) const;
	int32 CountItems() const { return int32(fItems.size()); }
	bool IsEmpty() const { return fItems.empty(); }

	// Stops at the first call that returns true.
	void DoForEach(bool (*func)(void* item));
	void DoForEach(bool (*func)(void* item, void* arg), void* arg);

private:
	std::vector<void*> fItems;
};

#endif
