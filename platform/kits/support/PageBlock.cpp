/*
 * Owns one private anonymous mapping per object, so moving a block hands over the mapping without
 * copying its bytes.
 */
#include "PageBlock.h"

#include <sys/mman.h>

#include <new>
#include <utility>

PageBlock::PageBlock(size_t bytes)
{
    // mmap rejects a zero length, so an empty block keeps its null pointer.
    if (bytes == 0)
        return;
    void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED)
        throw std::bad_alloc();
    fData = data;
    fSize = bytes;
}

PageBlock::~PageBlock()
{
    if (fData != nullptr)
        munmap(fData, fSize);
}

// Emptying the source keeps its destructor from unmapping the same pages.
PageBlock::PageBlock(PageBlock&& other) noexcept
    : fData(std::exchange(other.fData, nullptr)), fSize(std::exchange(other.fSize, 0))
{
}

PageBlock& PageBlock::operator=(PageBlock&& other) noexcept
{
    if (this != &other) {
        if (fData != nullptr)
            munmap(fData, fSize);
        fData = std::exchange(other.fData, nullptr);
        fSize = std::exchange(other.fSize, 0);
    }
    return *this;
}
