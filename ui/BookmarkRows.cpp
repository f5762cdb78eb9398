#include "BookmarkRows.h"

#include <new>

#include "BookmarkItem.h"

namespace {

constexpr size_t kRowsPerBlock(size_t blockBytes)
{
    return blockBytes / sizeof(BookmarkItem);
}

}  // namespace

BookmarkRows::~BookmarkRows()
{
    Clear();
}

BookmarkItem* BookmarkRows::Add(const Bookmark& record, const char* shownTitle)
{
    if (fBlocks.empty() || fUsedInBlock == kRowsPerBlock(kBlockBytes)) {
        fBlocks.emplace_back(kBlockBytes);
        fUsedInBlock = 0;
    }
    // A block starts at a page, and a row's size is a multiple of its alignment.
    void* place = static_cast<char*>(fBlocks.back().Data()) + fUsedInBlock * sizeof(BookmarkItem);
    auto* row = new (place) BookmarkItem(record, shownTitle);
    fUsedInBlock++;
    fRows.push_back(row);
    return row;
}

void BookmarkRows::Clear()
{
    for (BookmarkItem* row : fRows)
        row->~BookmarkItem();
    fRows.clear();
    fBlocks.clear();
    fUsedInBlock = 0;
}
