// Arbitrary bytes as an XBEL file: either refused with a reason, or read to
// entries that obey the record list's level rule with valid UTF-8 texts and
// dates only as counts; the tree written back reads again, is written again
// to the same bytes, and a merge of its own entries into it adds nothing.

#include <cstdint>
#include <string>

#include <netscape/NetscapeCharset.h>
#include <xbel/Xbel.h>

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
        for (const std::string* text : { &entry.title, &entry.url, &entry.description })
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
    XbelNode root;
    std::string why;
    if (!ReadXbel(bytes, &root, &why)) {
        FUZZ_CHECK(!why.empty(), "refused without a reason");
        return 0;
    }
    std::vector<std::string> passedOver;
    CheckEntries(XbelEntries(root, &passedOver));

    const std::string written = WriteXbel(root);
    XbelNode again;
    FUZZ_CHECK(ReadXbel(written, &again, &why), "the written file is refused: %s", why.c_str());
    const std::vector<StoreEntry> entries = XbelEntries(again);
    CheckEntries(entries);
    FUZZ_CHECK(WriteXbel(again) == written, "a second write differs");

    // An alias is read as what it refers to, which is not where the alias
    // stands: a file with aliases gives entries that are no copy of itself.
    if (passedOver.empty() && written.find("<alias") == std::string::npos) {
        const size_t added = MergeIntoXbel(&again, entries);
        FUZZ_CHECK(added == 0, "a merge of the file's own entries added %zu", added);
        FUZZ_CHECK(WriteXbel(again) == written, "a merge that added nothing changed the file");
    }
    return 0;
}
