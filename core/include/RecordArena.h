#pragma once
// Where the records of one import and their texts live: taken from large
// blocks and freed all at once, so a record is a plain struct of pointers
// with nothing of its own to release, however long its texts are.

#include <cstddef>
#include <string_view>
#include <vector>

#include <PageBlock.h>

class RecordArena {
public:
    RecordArena() = default;
    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;

    // `size` bytes at `alignment` (a power of two), valid until Release.
    void* Allocate(size_t size, size_t alignment);
    // A zero-terminated copy of `text` up to its first NUL; the empty text
    // is one shared "".
    const char* Copy(std::string_view text);
    // Frees every block.
    void Release();
    // The bytes of the blocks held, for the benchmarks.
    size_t BytesHeld() const { return fHeld; }

private:
    // A million short bookmarks take about 600 blocks, each mapped pages of
    // its own; a text larger than a quarter block gets one of its own and
    // leaves the current one be.
    static constexpr size_t kBlockSize = 256 * 1024;

    std::vector<PageBlock> fBlocks;
    char* fNext = nullptr;
    size_t fLeft = 0;
    size_t fHeld = 0;
};

// Blocks for what the import's workers read of each file, which the walking
// thread lets go of: a block freed goes into the freeing thread's own list,
// and whole batches of them go back to the threads that take blocks, so no
// block is freed by a thread other than the allocator's, one by one.
// Requests larger than a block go to the heap.
class RecycledBlocks {
public:
    static constexpr size_t kBlockSize = 512;

    static void* Take(size_t size);
    static void Give(void* block, size_t size);
};
