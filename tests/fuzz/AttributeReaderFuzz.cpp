// Arbitrary "META:url" and "META:title" values, with and without NULs and of
// any length the file system keeps, read by the NetPositive importer from real
// extended attributes of a real file: an attribute that is there is the
// record's whole text (never spliced with the file's name), up to its NUL.
//
// Input: one flag byte (bit 0: a url value, bit 1: a title value, bit 2: the
// values are raw, type code included; otherwise 'CSTR' goes in front), two
// bytes of url value length, the url value, then the title value.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/xattr.h>

#include <Path.h>
#include <TypeConstants.h>

#include <Bookmark.h>
#include <BookmarkHandler.h>
#include <NetPositiveHandler.h>

#include <UserXattrs.h>

#include "FuzzKit.h"

using namespace gftest;

namespace {

constexpr uint32 kLevel = 1;
const char kLeaf[] = "fallback title of this bookmark";

// Sets or removes one raw extended attribute; true when the file now holds it.
bool Store(const std::string& path, const char* xname, bool present, const std::string& raw)
{
    if (removexattr(path.c_str(), xname) != 0 && errno != ENODATA)
        Fail("cannot remove %s: %s", xname, strerror(errno));
    if (!present)
        return false;
    if (setxattr(path.c_str(), xname, raw.data(), raw.size(), 0) == 0)
        return true;
    // Larger than this file system keeps: the file then has no such attribute.
    if (errno == E2BIG || errno == ENOSPC)
        return false;
    Fail("cannot set %s (%zu bytes): %s", xname, raw.size(), strerror(errno));
}

// The record's text after the read: the attribute's whole data up to its
// first NUL when the attribute is there; `initial` when it is missing (a
// value too short for its type code holds no data and counts as missing).
std::string Expected(const std::string& initial, bool stored, const std::string& raw)
{
    if (!stored || raw.size() < sizeof(type_code))
        return initial;
    const std::string text = raw.substr(sizeof(type_code));
    return text.substr(0, strnlen(text.c_str(), text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = [] {
        const std::string refused = user_xattrs_refused(ScratchFolder());
        if (!refused.empty())
            Fail("%s", refused.c_str());
        const std::string made = ScratchFolder() + "/" + kLeaf;
        WriteWholeFile(made, "", 0);
        return made;
    }();
    if (size < 3)
        return 0;

    const uint8_t flags = data[0];
    const size_t rest = size - 3;
    const size_t urlLength
        = (static_cast<size_t>(data[1]) | static_cast<size_t>(data[2]) << 8) % (rest + 1);
    const char* bytes = reinterpret_cast<const char*>(data + 3);
    std::string urlRaw(bytes, urlLength);
    std::string titleRaw(bytes + urlLength, rest - urlLength);
    if ((flags & 4) == 0) {
        const type_code type = B_STRING_TYPE;
        const std::string code(reinterpret_cast<const char*>(&type), sizeof(type));
        urlRaw = code + urlRaw;
        titleRaw = code + titleRaw;
    }
    const bool urlStored = Store(path, "user.haiku.META:url", flags & 1, urlRaw);
    const bool titleStored = Store(path, "user.haiku.META:title", flags & 2, titleRaw);

    ResetRecords();
    ClearAlerts();
    TakeOutput();
    bool goOn;
    {
        NetPositiveHandler handler;
        BPath entry(path.c_str());
        goOn = handler.ImportBookmark(nullptr, nullptr, &entry, false, kLevel);
    }

    const std::string url = Expected("", urlStored, urlRaw);
    const std::string title = Expected(kLeaf, titleStored, titleRaw);

    FUZZ_CHECK(goOn, "the attribute reader stopped the walk");
    FUZZ_CHECK(Alerts().empty(), "unexpected alert: %s", Alerts()[0].text.c_str());
    const int32 count = BookHandler->CountRecords();
    FUZZ_CHECK(count == 1, "%d records for one file", (int)count);
    FUZZ_CHECK(BookHandler->urlCount == 1 && BookHandler->dirCount == 0, "counters %d/%d",
        (int)BookHandler->urlCount, (int)BookHandler->dirCount);
    const Bookmark* record = BookHandler->RecordAt(0);
    FUZZ_CHECK(url == record->url, "url \"%s\", expected \"%s\"", record->url, url.c_str());
    FUZZ_CHECK(
        title == record->title, "title \"%s\", expected \"%s\"", record->title, title.c_str());
    FUZZ_CHECK(!record->isDir && record->IsSelected() && record->level == kLevel,
        "kind, selection or level wrong");
    for (const char* extra :
        { record->extra1, record->extra2, record->extra3, record->extra4, record->extra5 })
        FUZZ_CHECK(extra[0] == '\0', "extra field \"%s\"", extra);

    const std::string trace = TakeOutput();
    const std::string expected
        = "Adding Net+-Bookmark in " + path + ":\nUrl=" + url + "\ntitle=" + title;
    FUZZ_CHECK(trace == expected, "trace \"%s\"", trace.c_str());
    return 0;
}
