#include "RecordArena.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>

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
