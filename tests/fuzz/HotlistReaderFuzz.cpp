// Arbitrary bytes as an Opera hotlist: either refused with a reason, and only
// when they do not begin as a hotlist, or read to entries that obey the
// record list's level rule with valid UTF-8 texts and dates only as counts;
// the tree written back reads again, is written again to the same bytes, and
// a merge of its own ticked entries into it adds nothing.

#include <cstdint>
#include <string>

#include <netscape/NetscapeCharset.h>
#include <opera/Hotlist.h>

#include "FuzzKit.h"

namespace {

void CheckEntries(const std::vector<StoreEntry>& entries)
{
    for (size_t i = 0; i < entries.size(); i++) {
        const StoreEntry& entry = entries[i];
        const uint32 deepest = i == 0 ? 0
            : entries[i - 1].isDir    ? entries[i - 1].level + 1
                                      : entries[i - 1].level;
        FUZZ_CHECK(entry.level <= deepest, "entry %zu at level %u after a deepest %u", i,
            (unsigned)entry.level, (unsigned)deepest);
        for (const std::string* text :
            { &entry.title, &entry.url, &entry.description, &entry.keyword })
            FUZZ_CHECK(IsValidUtf8(*text), "entry %zu has a text that is no UTF-8", i);
        for (const std::string* date : { &entry.added, &entry.visited, &entry.modified })
            FUZZ_CHECK(date->find_first_not_of("0123456789") == std::string::npos,
                "a date that is no count: %s", date->c_str());
        FUZZ_CHECK(!entry.isDir || entry.url.empty(), "folder %zu has a URL", i);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    HotlistNode root;
    std::string why;
    if (!ReadHotlist(bytes, &root, &why)) {
        const std::string_view text = bytes.rfind("\xEF\xBB\xBF", 0) == 0
            ? std::string_view(bytes).substr(3)
            : std::string_view(bytes);
        FUZZ_CHECK(
            text.rfind("Opera Hotlist version", 0) != 0, "a hotlist refused: %s", why.c_str());
        FUZZ_CHECK(!why.empty(), "refused without a reason");
        return 0;
    }
    CheckEntries(HotlistEntries(root));

    const std::string written = WriteHotlist(root);
    FUZZ_CHECK(IsValidUtf8(written), "the written hotlist is no UTF-8");
    HotlistNode again;
    FUZZ_CHECK(
        ReadHotlist(written, &again, &why), "the written hotlist is refused: %s", why.c_str());
    const std::vector<StoreEntry> entries = HotlistEntries(again);
    CheckEntries(entries);
    FUZZ_CHECK(WriteHotlist(again) == written, "a second write differs");

    std::vector<StoreEntry> ticked;
    for (const StoreEntry& entry : entries) {
        if (!entry.unticked)
            ticked.push_back(entry);
    }
    const size_t added = MergeIntoHotlist(&again, ticked);
    FUZZ_CHECK(added == 0, "a merge of the file's own entries added %zu", added);
    FUZZ_CHECK(WriteHotlist(again) == written, "a merge that added nothing changed the file");
    return 0;
}
