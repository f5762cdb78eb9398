#include "RecordArena.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <vector>

namespace {

// Every text of one byte, shared by all records: a store that fills its
// unused fields with a space makes none of them.
constexpr std::array<std::array<char, 2>, 256> MakeOneByteTexts()
{
    std::array<std::array<char, 2>, 256> texts {};
    for (size_t byte = 0; byte < texts.size(); byte++)
        texts[byte] = { static_cast<char>(byte), '\0' };
    return texts;
}

constexpr std::array<std::array<char, 2>, 256> kOneByteTexts = MakeOneByteTexts();

struct FreeBlock {
    FreeBlock* next;
};

// Blocks move between threads so many at a time: one lock for each batch.
constexpr size_t kBatch = 64;
// Batches kept for the next taker at most (2 MiB); more go back to the heap.
constexpr size_t kKeptBatches = 64;

// The batches between threads; never destroyed, so that a thread that ends
// late still finds it.
struct Depot {
    std::mutex mutex;
    std::vector<FreeBlock*> batches;  // each a list of kBatch blocks
};

Depot& TheDepot()
{
    static Depot* const depot = new Depot;
    return *depot;
}

void FreeList(FreeBlock* block)
{
    while (block != nullptr) {
        FreeBlock* const next = block->next;
        ::operator delete(block);
        block = next;
    }
}

// One thread's blocks: those it takes from first, and one full batch aside;
// given back to the depot when the thread ends.
struct BlockCache {
    FreeBlock* head = nullptr;
    size_t count = 0;
    FreeBlock* spare = nullptr;  // a batch of kBatch blocks, or null

    ~BlockCache()
    {
        Pass(spare);
        FreeList(head);
        head = spare = nullptr;
        count = 0;
    }

    static void Pass(FreeBlock* batch)
    {
        if (batch == nullptr)
            return;
        Depot& depot = TheDepot();
        {
            std::lock_guard lock(depot.mutex);
            if (depot.batches.size() < kKeptBatches) {
                depot.batches.push_back(batch);
                return;
            }
        }
        FreeList(batch);
    }
};

thread_local BlockCache tCache;

}  // namespace

void* RecordArena::Allocate(size_t size, size_t alignment)
{
    const size_t pad = (alignment - reinterpret_cast<uintptr_t>(fNext) % alignment) % alignment;
    if (fNext != nullptr && pad + size <= fLeft) {
        char* at = fNext + pad;
        fNext = at + size;
        fLeft -= pad + size;
        return at;
    }
    // A block starts at a page, aligned for anything a record needs.
    if (size > kBlockSize / 4) {
        fBlocks.emplace_back(size);
        fHeld += size;
        return fBlocks.back().Data();
    }
    fBlocks.emplace_back(kBlockSize);
    fHeld += kBlockSize;
    char* const start = static_cast<char*>(fBlocks.back().Data());
    // The block's pages are all written soon: made in one call rather than
    // one fault each (where the kernel cannot, they fault in as before).
    madvise(start, kBlockSize, MADV_POPULATE_WRITE);
    fNext = start + size;
    fLeft = kBlockSize - size;
    return start;
}

const char* RecordArena::Copy(std::string_view text)
{
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos)
        text = text.substr(0, nul);
    if (text.empty())
        return "";
    if (text.size() == 1)
        return kOneByteTexts[static_cast<unsigned char>(text[0])].data();
    char* copy = static_cast<char*>(Allocate(text.size() + 1, 1));
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

void RecordArena::Release()
{
    fBlocks.clear();
    fBlocks.shrink_to_fit();
    fNext = nullptr;
    fLeft = 0;
    fHeld = 0;
}

void* RecycledBlocks::Take(size_t size)
{
    if (size > kBlockSize)
        return ::operator new(size);
    BlockCache& cache = tCache;
    if (cache.head == nullptr) {
        if (cache.spare != nullptr) {
            cache.head = cache.spare;
            cache.spare = nullptr;
        } else {
            Depot& depot = TheDepot();
            std::lock_guard lock(depot.mutex);
            if (!depot.batches.empty()) {
                cache.head = depot.batches.back();
                depot.batches.pop_back();
            }
        }
        if (cache.head == nullptr)
            return ::operator new(kBlockSize);
        cache.count = kBatch;
    }
    FreeBlock* const block = cache.head;
    cache.head = block->next;
    cache.count--;
    return block;
}

void RecycledBlocks::Give(void* block, size_t size)
{
    if (block == nullptr)
        return;
    if (size > kBlockSize) {
        ::operator delete(block);
        return;
    }
    BlockCache& cache = tCache;
    auto* const freed = static_cast<FreeBlock*>(block);
    freed->next = cache.head;
    cache.head = freed;
    if (++cache.count < kBatch)
        return;
    // A full batch is set aside; a thread that only frees (the walking one)
    // passes the one set aside before on to the threads that take.
    BlockCache::Pass(cache.spare);
    cache.spare = cache.head;
    cache.head = nullptr;
    cache.count = 0;
}
