/*
 * Keeps an ordered list of untyped pointers in a vector. The list never frees the items or looks
 * into them; that stays with the caller. Methods that take an index check it against CountItems
 * and answer false or null when it is out of range, leaving the list as it was. Duplicates and
 * null pointers can be stored, so a null from ItemAt may also be an item.
 */
#include "List.h"

#include <algorithm>

BList::BList(int32 count)
{
	// count is only a hint: the cap keeps a huge value from reserving memory up front, and the
	// list still grows past 4096.
	if (count > 0)
		fItems.reserve(size_t(std::min(count, int32(4096))));
}

BList::BList(const BList& other) = default;

BList::~BList() = default;

BList& BList::operator=(const BList& other) = default;

bool BList::AddItem(void* item)
{
	fItems.push_back(item);
	return true;
}

bool BList::AddItem(void* item, int32 index)
{
	// An index equal to the count is valid and appends.
	if (index < 0 || index > CountItems())
		return false;
	fItems.insert(fItems.begin() + index, item);
	return true;
}

bool BList::AddList(const BList* list)
{
	return AddList(list, CountItems());
}

bool BList::AddList(const BList* list, int32 index)
{
	if (list == nullptr || index < 0 || index > CountItems())
		return false;
	// Copy first: the list may be this one.
	std::vector<void*> items(list->fItems);
	fItems.insert(fItems.begin() + index, items.begin(), items.end());
	return true;
}

// Removes the first match only; later duplicates stay.
bool BList::RemoveItem(void* item)
{
	int32 index = IndexOf(item);
	if (index < 0)
		return false;
	fItems.erase(fItems.begin() + index);
	return true;
}

void* BList::RemoveItem(int32 index)
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	void* item = fItems[size_t(index)];
	fItems.erase(fItems.begin() + index);
	return item;
}

bool BList::RemoveItems(int32 index, int32 count)
{
	if (index < 0 || index >= CountItems() || count < 0)
		return false;
	// With 5 items, RemoveItems(3, 10) is cut down to the last 2.
	count = std::min(count, CountItems() - index);
	fItems.erase(fItems.begin() + index, fItems.begin() + index + count);
	return true;
}

bool BList::ReplaceItem(int32 index, void* item)
{
	if (index < 0 || index >= CountItems())
		return false;
	fItems[size_t(index)] = item;
	return true;
}

void BList::MakeEmpty()
{
	fItems.clear();
}

// compareFunc gets pointers to the slots, not the items themselves, as with qsort. The right-hand
// item is taken only when strictly less, so equal items keep their order. For 3, 1, 2, width 1
// gives 1, 3, 2 and width 2 gives 1, 2, 3.
void BList::SortItems(int (*compareFunc)(const void*, const void*))
{
	if (compareFunc == nullptr)
		return;
	// A plain bottom-up merge sort: it stays inside the list even when compareFunc is
	// inconsistent, which the library sorts do not promise.
	size_t count = fItems.size();
	std::vector<void*> buffer(count);
	for (size_t width = 1; width < count; width *= 2) {
		for (size_t start = 0; start < count; start += 2 * width) {
			size_t middle = std::min(start + width, count);
			size_t end = std::min(start + 2 * width, count);
			size_t a = start, b = middle, out = start;
			while (a < middle && b < end) {
				if (compareFunc(&fItems[b], &fItems[a]) < 0)
					buffer[out++] = fItems[b++];
				else
					buffer[out++] = fItems[a++];
			}
			while (a < middle)
				buffer[out++] = fItems[a++];
			while (b < end)
				buffer[out++] = fItems[b++];
		}
		// Each pass fills the whole buffer, lone runs included, so after the swap it can serve as
		// the list.
		fItems.swap(buffer);
	}
}

bool BList::SwapItems(int32 indexA, int32 indexB)
{
	if (indexA < 0 || indexA >= CountItems() || indexB < 0 || indexB >= CountItems())
		return false;
	std::swap(fItems[size_t(indexA)], fItems[size_t(indexB)]);
	return true;
}

bool BList::MoveItem(int32 fromIndex, int32 toIndex)
{
	if (fromIndex < 0 || fromIndex >= CountItems() || toIndex < 0 || toIndex >= CountItems())
		return false;
	// toIndex is where the item ends up: in A B C D, moving 0 to 2 gives B C A D, and 3 to 1 gives
	// A D B C.
	auto from = fItems.begin() + fromIndex;
	auto to = fItems.begin() + toIndex;
	if (fromIndex < toIndex)
		std::rotate(from, from + 1, to + 1);
	else if (fromIndex > toIndex)
		std::rotate(to, from, from + 1);
	return true;
}

void* BList::ItemAt(int32 index) const
{
	if (index < 0 || index >= CountItems())
		return nullptr;
	return fItems[size_t(index)];
}

void* BList::FirstItem() const
{
	return fItems.empty() ? nullptr : fItems.front();
}

void* BList::LastItem() const
{
	return fItems.empty() ? nullptr : fItems.back();
}

void* BList::Items() const
{
	return const_cast<void**>(fItems.data());
}

int32 BList::IndexOf(const void* item) const
{
	auto found = std::find(fItems.begin(), fItems.end(), item);
	return found == fItems.end() ? -1 : int32(found - fItems.begin());
}

// func returns true to stop early. The size is read again each time, so items it appends are
// visited too.
void BList::DoForEach(bool (*func)(void* item))
{
	if (func == nullptr)
		return;
	for (size_t i = 0; i < fItems.size(); i++) {
		if (func(fItems[i]))
			return;
	}
}

void BList::DoForEach(bool (*func)(void* item, void* arg), void* arg)
{
	if (func == nullptr)
		return;
	for (size_t i = 0; i < fItems.size(); i++) {
		if (func(fItems[i], arg))
			return;
	}
}
