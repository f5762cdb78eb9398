// Arbitrary bytes as a Favorites file, read by the Explorer importer from a
// real file: the record it makes must be exactly what the first 1024 bytes say.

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
constexpr size_t kUrlLimit = sizeof(Bookmark::url) - 1;
constexpr uint32 kLevel = 2;

// The URL the file's first kReadLimit bytes hold: what follows the first
// "URL=", up to the first byte that is not printable ASCII.
bool ExpectedUrl(const uint8_t* data, size_t size, std::string* url)
{
    const size_t readable = std::min(size, kReadLimit);
    const char key[] = "URL=";
    const uint8_t* end = data + readable;
    const uint8_t* found = std::search(data, end, key, key + 4);
    if (found == end)
        return false;
    url->clear();
    for (const uint8_t* at = found + 4; at < end && *at >= 0x20 && *at <= 0x7E; at++) {
        if (url->size() == kUrlLimit)
            break;
        url->push_back(static_cast<char>(*at));
    }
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
        goOn = handler.ImportBookmark(&entry, false, kLevel);
    }
    const BList& records = BookHandler->bookmarks;
    FUZZ_CHECK(TakeOutput().empty(), "the Favorites reader printed something");

    if (size == 0) {
        FUZZ_CHECK(!goOn, "an empty file must end the folder's import");
        FUZZ_CHECK(Alerts().size() == 1, "an empty file gave %zu alerts", Alerts().size());
        FUZZ_CHECK(
            Alerts()[0].kind == AlertKind::Error, "alert title %s", alert_title(Alerts()[0].kind));
        FUZZ_CHECK(Alerts()[0].text == "Error reading Favorit \"" + path + "\".", "alert text %s",
            Alerts()[0].text.c_str());
        FUZZ_CHECK(records.CountItems() == 0, "an empty file added a record");
        return 0;
    }

    FUZZ_CHECK(goOn, "a readable file stopped the walk");
    FUZZ_CHECK(Alerts().empty(), "unexpected alert: %s", Alerts()[0].text.c_str());
    std::string url;
    if (!ExpectedUrl(data, size, &url)) {
        FUZZ_CHECK(records.CountItems() == 0, "a file without \"URL=\" became a record");
        FUZZ_CHECK(BookHandler->urlCount == 0, "urlCount moved without a record");
        return 0;
    }

    FUZZ_CHECK(records.CountItems() == 1, "%d records for one file", (int)records.CountItems());
    FUZZ_CHECK(BookHandler->urlCount == 1 && BookHandler->dirCount == 0, "counters %d/%d",
        (int)BookHandler->urlCount, (int)BookHandler->dirCount);
    const Bookmark* record = static_cast<const Bookmark*>(records.ItemAt(0));
    FUZZ_CHECK(strnlen(record->url, sizeof(record->url)) < sizeof(record->url),
        "url field not terminated");
    FUZZ_CHECK(url == record->url, "url \"%s\", expected \"%s\"", record->url, url.c_str());
    FUZZ_CHECK(std::strcmp(record->title, "Shortcut") == 0, "title \"%s\"", record->title);
    for (const char* extra :
        { record->extra1, record->extra2, record->extra3, record->extra4, record->extra5 })
        FUZZ_CHECK(std::strcmp(extra, " ") == 0, "extra field \"%s\"", extra);
    FUZZ_CHECK(!record->isDir && record->IsSelected() && record->level == kLevel,
        "kind, selection or level wrong");
    return 0;
}
