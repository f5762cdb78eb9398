#pragma once
// Memory for one parse: the HTML parser makes many small allocations and frees
// them all at the end, so they are cut from large blocks and never freed one by
// one; the blocks go with the arena.

#include <cstddef>
#include <memory>
#include <vector>

struct GumboInternalOptions;

class ParseArena {
public:
    ParseArena() = default;
    ParseArena(const ParseArena&) = delete;
    ParseArena& operator=(const ParseArena&) = delete;

    // Points the parser's options at this arena.
    void Use(GumboInternalOptions* options);

    void* Allocate(size_t size);

private:
    static constexpr size_t kBlockSize = 1 << 20;

    std::vector<std::unique_ptr<std::max_align_t[]>> fBlocks;
    char* fNext = nullptr;
    size_t fLeft = 0;
};
