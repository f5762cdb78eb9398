// Arbitrary bytes as a Favorites file, read by the Explorer importer from a
// real file: the record it makes must be exactly what the file says, its URL
// line found in the first 1024 bytes and read whole.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include <Path.h>

#include <Bookmark.h>
#include <BookmarkHandler.h>
#include <ExplorerHandler.h>

#include "FuzzKit.h"

using namespace gftest;

namespace {

constexpr size_t kReadLimit = 1024;
constexpr uint32 kLevel = 2;

// The URL of the first "URL=" that begins in the file's first kReadLimit
// bytes: what follows it, up to the first control byte or DEL, however far.
bool ExpectedUrl(const uint8_t* data, size_t size, std::string* url)
{
    const size_t readable = std::min(size, kReadLimit);
    const char key[] = "URL=";
    const uint8_t* found = std::search(data, data + readable, key, key + 4);
    if (found == data + readable)
        return false;
    url->clear();
    for (const uint8_t* at = found + 4; at < data + size && *at >= 0x20 && *at != 0x7F; at++)
        url->push_back(static_cast<char>(*at));
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = ScratchFolder() + "/Shortcut.url";
    WriteWholeFile(path, data, size);
    ResetRecords();
    ClearAlerts();
    TakeOutput();

    bool goOn;
    {
        ExplorerHandler handler;
        BPath entry(path.c_str());
        goOn = handler.ImportBookmark(nullptr, nullptr, &entry, false, kLevel);
    }
    const int32 count = BookHandler->CountRecords();
    FUZZ_CHECK(TakeOutput().empty(), "the Favorites reader printed something");

    if (size == 0) {
        FUZZ_CHECK(!goOn, "an empty file must end the folder's import");
        FUZZ_CHECK(Alerts().size() == 1, "an empty file gave %zu alerts", Alerts().size());
        FUZZ_CHECK(
            Alerts()[0].kind == AlertKind::Error, "alert title %s", alert_title(Alerts()[0].kind));
        FUZZ_CHECK(Alerts()[0].text == "Error reading Favorit \"" + path + "\".", "alert text %s",
            Alerts()[0].text.c_str());
        FUZZ_CHECK(count == 0, "an empty file added a record");
        return 0;
    }

    FUZZ_CHECK(goOn, "a readable file stopped the walk");
    FUZZ_CHECK(Alerts().empty(), "unexpected alert: %s", Alerts()[0].text.c_str());
    std::string url;
    if (!ExpectedUrl(data, size, &url)) {
        FUZZ_CHECK(count == 0, "a file without \"URL=\" became a record");
        FUZZ_CHECK(BookHandler->urlCount == 0, "urlCount moved without a record");
        return 0;
    }

    FUZZ_CHECK(count == 1, "%d records for one file", (int)count);
    FUZZ_CHECK(BookHandler->urlCount == 1 && BookHandler->dirCount == 0, "counters %d/%d",
        (int)BookHandler->urlCount, (int)BookHandler->dirCount);
    const Bookmark* record = BookHandler->RecordAt(0);
    FUZZ_CHECK(url == record->url, "url \"%s\", expected \"%s\"", record->url, url.c_str());
    FUZZ_CHECK(std::strcmp(record->title, "Shortcut") == 0, "title \"%s\"", record->title);
    for (const char* extra :
        { record->extra1, record->extra2, record->extra3, record->extra4, record->extra5 })
        FUZZ_CHECK(std::strcmp(extra, " ") == 0, "extra field \"%s\"", extra);
    FUZZ_CHECK(!record->isDir && record->IsSelected() && record->level == kLevel,
        "kind, selection or level wrong");
    return 0;
}
