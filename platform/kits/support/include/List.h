/*
 * Declares an index-based list whose first fCount slots are in use, out of fCapacity allocated.
 * Lookups compare addresses, not the objects behind them, and a null result can mean a bad index
 * or a stored null.
 */
#pragma once
// An ordered list of untyped pointers. It does not own what it points to.

#include "SupportDefs.h"

class BList {
public:
    explicit BList(int32 blockSize = 20);
    BList(const BList& other);
    BList& operator=(const BList& other);
    virtual ~BList();

    bool AddItem(void* item);
    bool AddItem(void* item, int32 index);
    void* RemoveItem(int32 index);
    bool RemoveItem(void* item);
    void MakeEmpty();

    void* ItemAt(int32 index) const;
    void* FirstItem() const { return ItemAt(0); }
    // On an empty list this asks for index -1, which gives nullptr.
    void* LastItem() const { return ItemAt(fCount - 1); }
    int32 IndexOf(const void* item) const;
    bool HasItem(const void* item) const { return IndexOf(item) >= 0; }
    int32 CountItems() const { return fCount; }
    bool IsEmpty() const { return fCount == 0; }
    int32 BlockSize() const { return fBlockSize; }

private:
    bool Reserve(int32 count);

    void** fItems = nullptr;
    int32 fCount = 0;
    int32 fCapacity = 0;
    int32 fBlockSize;
};
