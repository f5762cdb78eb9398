#pragma once
// A large block of memory of its own pages, mapped when made and unmapped
// when let go: the stores of many small things (records, list rows) take
// such blocks without growing the allocator's heap a few pages at a time,
// whichever thread makes them, and give the memory back to the system at once.

#include <cstddef>

class PageBlock {
public:
    PageBlock() = default;
    // `bytes` of zeroed memory; throws std::bad_alloc when it cannot be mapped.
    explicit PageBlock(size_t bytes);
    ~PageBlock();
    PageBlock(PageBlock&& other) noexcept;
    PageBlock& operator=(PageBlock&& other) noexcept;
    PageBlock(const PageBlock&) = delete;
    PageBlock& operator=(const PageBlock&) = delete;

    // Aligned to a page.
    void* Data() const { return fData; }
    size_t Size() const { return fSize; }

private:
    void* fData = nullptr;
    size_t fSize = 0;
};
