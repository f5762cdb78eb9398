/*
 * Serves the HTML parser's allocations by cutting them one after another from the current block,
 * through callbacks that receive the arena as userdata, so the arena must outlive whatever the
 * parser builds in it.
 */
#include "ParseArena.h"

#include <gumbo.h>

namespace {

void* ArenaAllocate(void* arena, size_t size)
{
    return static_cast<ParseArena*>(arena)->Allocate(size);
}

void ArenaFree(void*, void*) { }

}  // namespace

void ParseArena::Use(GumboOptions* options)
{
    options->allocator = ArenaAllocate;
    options->deallocator = ArenaFree;
    options->userdata = this;
}

void* ParseArena::Allocate(size_t size)
{
    constexpr size_t kAlign = alignof(std::max_align_t);
    // Rounded up so that fNext stays aligned for any type: with an alignment of 16, 20 bytes take
    // 32.
    size = (size + kAlign - 1) / kAlign * kAlign;
    if (size > fLeft) {
        // A large allocation gets a block of its own; the current block stays in use.
        const size_t blockSize = size > kBlockSize / 4 ? size : kBlockSize;
        fBlocks.push_back(std::make_unique_for_overwrite<std::max_align_t[]>(blockSize / kAlign));
        char* block = reinterpret_cast<char*>(fBlocks.back().get());
        if (blockSize != kBlockSize)
            return block;
        fNext = block;
        fLeft = blockSize;
    }
    void* at = fNext;
    fNext += size;
    fLeft -= size;
    return at;
}
