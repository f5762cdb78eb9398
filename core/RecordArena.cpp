#include "RecordArena.h"

#include <cstdint>
#include <cstring>

void* RecordArena::Allocate(size_t size, size_t alignment)
{
    const size_t pad = (alignment - reinterpret_cast<uintptr_t>(fNext) % alignment) % alignment;
    if (fNext != nullptr && pad + size <= fLeft) {
        char* at = fNext + pad;
        fNext = at + size;
        fLeft -= pad + size;
        return at;
    }
    // new[] gives memory aligned for any fundamental type, which a record needs at most.
    if (size > kBlockSize / 4) {
        fBlocks.push_back(std::make_unique_for_overwrite<char[]>(size));
        fHeld += size;
        return fBlocks.back().get();
    }
    fBlocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
    fHeld += kBlockSize;
    fNext = fBlocks.back().get() + size;
    fLeft = kBlockSize - size;
    return fBlocks.back().get();
}

const char* RecordArena::Copy(std::string_view text)
{
    if (const size_t nul = text.find('\0'); nul != std::string_view::npos)
        text = text.substr(0, nul);
    if (text.empty())
        return "";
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
