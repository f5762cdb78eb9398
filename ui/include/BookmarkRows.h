#pragma once
// The rows of the selection list for the records of one import, made in large
// blocks and destroyed all at once: a list of 100,000 rows then costs a few
// dozen allocations, not one per row.

#include <cstddef>
#include <functional>
#include <vector>

#include <PageBlock.h>

struct Bookmark;
class BookmarkItem;

class BookmarkRows {
public:
    BookmarkRows() = default;
    ~BookmarkRows();
    BookmarkRows(const BookmarkRows&) = delete;
    BookmarkRows& operator=(const BookmarkRows&) = delete;

    // A row of the record (BookmarkItem(const Bookmark&, ...)), after the others.
    BookmarkItem* Add(const Bookmark& record, const char* shownTitle);
    // Rows of `count` records after the others, record(i) giving the i-th,
    // each showing its shown_title. They are made a block at a time on up to
    // `threads` threads, this one among them, each in its place, so the rows
    // stand in the records' order; record() is called on all of them at once.
    void AddEach(
        size_t count, const std::function<const Bookmark&(size_t)>& record, size_t threads);
    // Every row, in the order they were added.
    const std::vector<BookmarkItem*>& Rows() const { return fRows; }
    // Destroys every row; none may be shown any more.
    void Clear();

private:
    static constexpr size_t kBlockBytes = 1 << 20;

    std::vector<PageBlock> fBlocks;
    size_t fUsedInBlock = 0;  // rows made in the last block
    std::vector<BookmarkItem*> fRows;
};
