// The bytes of a Chromium Bookmarks file: refused with a text that names the
// file, or read into a store whose written file reads back to the same
// entries and checks out against its checksum.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <chromium/ChromiumJson.h>

namespace {

bool Same(const ChromiumEntry& a, const ChromiumEntry& b)
{
    return a.isFolder == b.isFolder && a.level == b.level && a.title == b.title && a.url == b.url
        && a.added == b.added && a.lastVisit == b.lastVisit && a.modified == b.modified;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ChromiumStore store;
    const ChromiumResult result = ParseChromiumBookmarks(bytes, "Bookmarks", &store);
    if (!result.Ok()) {
        if (result.message.rfind("Bookmarks is not a Chromium bookmarks file", 0) != 0)
            std::abort();
        return 0;
    }
    const std::vector<ChromiumEntry> entries = FlattenChromiumStore(store);
    const std::string written = EncodeChromiumBookmarks(store);
    ChromiumStore again;
    if (!ParseChromiumBookmarks(written, "Bookmarks", &again).Ok())
        std::abort();
    if (again.storedChecksum != ChromiumChecksum(again)
        || again.storedChecksum != ChromiumChecksum(store))
        std::abort();
    const std::vector<ChromiumEntry> back = FlattenChromiumStore(again);
    if (back.size() != entries.size())
        std::abort();
    for (size_t i = 0; i < back.size(); i++) {
        if (!Same(back[i], entries[i]))
            std::abort();
    }
    return 0;
}
