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
    // A block starts at a page, aligned for anything a record needs.
    if (size > kBlockSize / 4) {
        fBlocks.emplace_back(size);
        fHeld += size;
        return fBlocks.back().Data();
    }
    fBlocks.emplace_back(kBlockSize);
    fHeld += kBlockSize;
    char* const start = static_cast<char*>(fBlocks.back().Data());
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
