// Arbitrary bytes as a bookmark file, read by the Netscape importer from a
// real file: it either refuses the file (no bookmark file, or one nested too
// deep to parse in linear time) with its one alert and no records, or
// gives records that obey the record list's level rule, with every text
// valid UTF-8, and counters and trace lines that match them.

#include <cstdint>
#include <cstring>
#include <string>

#include <Path.h>

#include <Bookmark.h>
#include <BookmarkHandler.h>
#include <NetscapeHandler.h>
#include <netscape/NetscapeCharset.h>

#include "FuzzKit.h"

using namespace gftest;

namespace {

// Every text of a record read from the file: what the HTML parser gives is UTF-8.
bool AllUtf8(const Bookmark& record)
{
    for (const char* text : { record.url, record.title, record.extra1, record.extra2, record.extra3,
             record.extra4, record.extra5 }) {
        if (text == nullptr || !IsValidUtf8(text))
            return false;
    }
    return true;
}

size_t CountLines(const std::string& text, const char* prefix)
{
    size_t count = 0;
    const size_t length = std::strlen(prefix);
    for (size_t at = 0; at < text.size();) {
        if (text.compare(at, length, prefix) == 0)
            count++;
        const size_t end = text.find('\n', at);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = ScratchFolder() + "/bookmarks.html";
    WriteWholeFile(path, data, size);
    ResetRecords();
    ClearAlerts();
    TakeOutput();

    bool imported;
    {
        NetscapeHandler handler;
        BPath source(path.c_str());
        imported = handler.Import(&source);
    }
    const int32 count = BookHandler->CountRecords();
    const std::string output = TakeOutput();

    if (!imported) {
        FUZZ_CHECK(Alerts().size() == 1, "a refused file gave %zu alerts", Alerts().size());
        FUZZ_CHECK(
            Alerts()[0].kind == AlertKind::Error, "alert title %s", alert_title(Alerts()[0].kind));
        const std::string nested = path + " nests its elements more than "
            + std::to_string(NetscapeHandler::kMaxNesting) + " deep,";
        FUZZ_CHECK(Alerts()[0].text == path + " is not a Netscape bookmark file."
                || Alerts()[0].text.compare(0, nested.size(), nested) == 0,
            "alert text %s", Alerts()[0].text.c_str());
        FUZZ_CHECK(count == 0, "a refused file left %d records", (int)count);
        FUZZ_CHECK(output.empty(), "a refused file printed %s", output.c_str());
        return 0;
    }

    FUZZ_CHECK(Alerts().empty(), "unexpected alert: %s", Alerts()[0].text.c_str());
    int32 folders = 0;
    for (int32 i = 0; i < count; i++) {
        const Bookmark* record = BookHandler->RecordAt(i);
        FUZZ_CHECK(AllUtf8(*record), "record %d has a text that is not UTF-8", (int)i);
        FUZZ_CHECK(record->IsSelected(), "record %d is not selected", (int)i);
        // The level rule: the first record at the top; one level deeper only
        // right after a folder; any shallower level at any time.
        if (i == 0) {
            FUZZ_CHECK(
                record->level == 0, "the first record is at level %u", (unsigned)record->level);
        } else {
            const Bookmark* previous = BookHandler->RecordAt(i - 1);
            const uint32 deepest = previous->isDir ? previous->level + 1 : previous->level;
            FUZZ_CHECK(record->level <= deepest, "record %d at level %u after level %u", (int)i,
                (unsigned)record->level, (unsigned)previous->level);
        }
        if (record->isDir) {
            folders++;
            FUZZ_CHECK(record->url[0] == '\0', "folder %d has a URL", (int)i);
        }
        for (const char* count : { record->extra2, record->extra3, record->extra4 })
            FUZZ_CHECK(std::strspn(count, "0123456789") == std::strlen(count),
                "a date that is no count: %s", count);
    }
    FUZZ_CHECK(BookHandler->dirCount == folders && BookHandler->urlCount == count - folders,
        "counters %d/%d for %d records", (int)BookHandler->urlCount, (int)BookHandler->dirCount,
        (int)count);
    FUZZ_CHECK(CountLines(output, "Adding Netscape-Bookmark ") >= static_cast<size_t>(count),
        "fewer trace lines than records");
    return 0;
}
