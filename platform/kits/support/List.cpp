/*
 * Keeps pointers in one contiguous array that Reserve grows and that shrinks only in count, never
 * in storage, until the destructor frees it. Additions funnel through the indexed AddItem, which
 * shifts later entries up; removals shift them down. Bad indexes and failed growth are reported by
 * return value, while copying throws std::bad_alloc.
 */
#include "List.h"

#include <cstdlib>
#include <cstring>
#include <new>

BList::BList(int32 blockSize) : fBlockSize(blockSize > 0 ? blockSize : 1) { }

BList::BList(const BList& other) : fBlockSize(other.fBlockSize)
{
    *this = other;
}

BList& BList::operator=(const BList& other)
{
    // Without this check, the reset of fCount below would also empty the source.
    if (this == &other)
        return *this;
    fCount = 0;
    if (!Reserve(other.fCount))
        throw std::bad_alloc();
    if (other.fCount > 0)
        std::memcpy(fItems, other.fItems, sizeof(void*) * other.fCount);
    fCount = other.fCount;
    return *this;
}

BList::~BList()
{
    std::free(fItems);
}

// Grows in whole blocks, and at least doubles, so long lists append in amortised constant time.
bool BList::Reserve(int32 count)
{
    if (count <= fCapacity)
        return true;
    int32 capacity = fCapacity * 2 > count ? fCapacity * 2 : count;
    // Rounds up to whole blocks: with a block size of 20, the 21st item doubles 20 to 40, while a
    // request for 50 gives 60.
    capacity = (capacity + fBlockSize - 1) / fBlockSize * fBlockSize;
    void** items = static_cast<void**>(std::realloc(fItems, sizeof(void*) * capacity));
    // A failed realloc leaves the old array valid, so fItems and fCapacity change only after
    // success.
    if (items == nullptr)
        return false;
    fItems = items;
    fCapacity = capacity;
    return true;
}

bool BList::AddItem(void* item)
{
    return AddItem(item, fCount);
}

bool BList::AddItem(void* item, int32 index)
{
    if (index < 0 || index > fCount || !Reserve(fCount + 1))
        return false;
    // An index equal to fCount moves nothing and appends.
    std::memmove(fItems + index + 1, fItems + index, sizeof(void*) * (fCount - index));
    fItems[index] = item;
    fCount++;
    return true;
}

void* BList::RemoveItem(int32 index)
{
    if (index < 0 || index >= fCount)
        return nullptr;
    void* item = fItems[index];
    std::memmove(fItems + index, fItems + index + 1, sizeof(void*) * (fCount - index - 1));
    fCount--;
    return item;
}

bool BList::RemoveItem(void* item)
{
    // Only the first match is removed; later duplicates stay.
    int32 index = IndexOf(item);
    if (index < 0)
        return false;
    RemoveItem(index);
    return true;
}

void BList::MakeEmpty()
{
    fCount = 0;
}

void* BList::ItemAt(int32 index) const
{
    if (index < 0 || index >= fCount)
        return nullptr;
    return fItems[index];
}

int32 BList::IndexOf(const void* item) const
{
    for (int32 i = 0; i < fCount; i++) {
        if (fItems[i] == item)
            return i;
    }
    return -1;
}
