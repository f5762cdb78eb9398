#include "BookmarkRows.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include <UrlNames.h>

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

void BookmarkRows::AddEach(
    size_t count, const std::function<const Bookmark&(size_t)>& record, size_t threads)
{
    if (count == 0)
        return;
    const size_t perBlock = kRowsPerBlock(kBlockBytes);
    const size_t first = fRows.size();
    const size_t blocks = (count + perBlock - 1) / perBlock;
    const size_t firstBlock = fBlocks.size();
    // Every block is mapped here; its pages are touched by the thread that fills it.
    for (size_t b = 0; b < blocks; b++)
        fBlocks.emplace_back(kBlockBytes);
    fRows.resize(first + count, nullptr);

    std::atomic<size_t> next { 0 };
    std::mutex failureLock;
    std::exception_ptr failure;
    auto fill = [&] {
        std::string made;
        for (size_t b; (b = next.fetch_add(1, std::memory_order_relaxed)) < blocks;) {
            char* const start = static_cast<char*>(fBlocks[firstBlock + b].Data());
            const size_t end = std::min(count, (b + 1) * perBlock);
            try {
                for (size_t i = b * perBlock; i < end; i++) {
                    const Bookmark& bookmark = record(i);
                    void* place = start + (i - b * perBlock) * sizeof(BookmarkItem);
                    fRows[first + i]
                        = new (place) BookmarkItem(bookmark, shown_title(bookmark, made));
                }
            } catch (...) {
                std::lock_guard lock(failureLock);
                if (!failure)
                    failure = std::current_exception();
            }
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (size_t t = 1; t < std::min(threads, blocks); t++) {
            // A thread the system will not start leaves its blocks to the others.
            try {
                helpers.emplace_back(fill);
            } catch (const std::system_error&) {
                break;
            }
        }
        fill();
    }
    fUsedInBlock = count - (blocks - 1) * perBlock;
    if (failure) {
        // The rows that were made stay, in order, and go with the others.
        std::erase(fRows, nullptr);
        std::rethrow_exception(failure);
    }
}

void BookmarkRows::Clear()
{
    for (BookmarkItem* row : fRows)
        row->~BookmarkItem();
    fRows.clear();
    fBlocks.clear();
    fUsedInBlock = 0;
}
