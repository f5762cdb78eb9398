// XBEL's dates, its entries in the record list's meanings, its merge and its
// file.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unordered_map>

#include <Errors.h>
#include <UserHome.h>

#include "Xbel.h"
#include "filestore/StoreText.h"
#include "filestore/StoreTree.h"
#include "netscape/NetscapeCharset.h"

namespace {

constexpr const char* kKind = "an XBEL bookmark file";

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day)
{
    year -= month <= 2;
    // Division truncates towards zero, so negative years are shifted first to round down;
    // yearOfEra then stays within 0 to 399.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

// The inverse of DaysFromCivil, by the same March-based years. Day 0 becomes 719468, which is era
// 4 and day 135080 of it, then year 369 and day 306, and so 1970-01-01.
void CivilFromDays(int64_t days, int64_t* year, unsigned* month, unsigned* day)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    // Takes the leap days out before dividing by 365, so that the last day of a leap year does not
    // count into the next one.
    const unsigned yearOfEra
        = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // The month counted from March as 0; 10 and 11 are January and February, which belong to the
    // next calendar year.
    const unsigned shifted = (5 * dayOfYear + 2) / 153;
    *day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    *month = shifted < 10 ? shifted + 3 : shifted - 9;
    *year = static_cast<int64_t>(yearOfEra) + era * 400 + (*month <= 2);
}

// Reads exactly `digits` digits at text[*at], moving past them.
bool Digits(std::string_view text, size_t* at, size_t digits, unsigned* value)
{
    // On failure *at stays where it was, though *value may already have changed. Too few
    // characters left is a failure as well.
    if (*at + digits > text.size())
        return false;
    *value = 0;
    for (size_t i = 0; i < digits; i++) {
        const char c = text[*at + i];
        if (c < '0' || c > '9')
            return false;
        *value = *value * 10 + static_cast<unsigned>(c - '0');
    }
    *at += digits;
    return true;
}

// Steps over c if it comes next and tells whether it did. Callers use it both for separators that
// must be there and for optional ones, where the result decides what is read next.
bool Skip(std::string_view text, size_t* at, char c)
{
    if (*at < text.size() && text[*at] == c) {
        (*at)++;
        return true;
    }
    return false;
}

// What TreeMerge needs to know about an XBEL tree: which nodes count as folders or bookmarks, the
// title and address they go by, and how a new node is built.
class XbelStore {
public:
    // An alias of a bookmark is read as that bookmark, so it answers for it in
    // a merge too: an export of what was read adds no copy beside the alias.
    explicit XbelStore(const XbelNode& root)
    {
        std::vector<const XbelNode*> walk { &root };
        while (!walk.empty()) {
            const XbelNode* node = walk.back();
            walk.pop_back();
            for (const XbelNode& child : node->children) {
                const std::string& id = child.Attribute("id");
                // Bookmarks alone are indexed, so an alias of a folder finds nothing here. If two
                // share an id, emplace keeps the one met first.
                if (!id.empty() && child.kind == XbelNode::kBookmark)
                    fBookmarks.emplace(id, &child);
                walk.push_back(&child);
            }
        }
    }

    // An alias counts as a bookmark only when its ref names one. Aliases of folders, aliases of
    // nothing and separators take no part in matching.
    MergeRole Role(const XbelNode& node) const
    {
        if (node.kind == XbelNode::kFolder)
            return MergeRole::kFolder;
        if (Bookmark(node) != nullptr)
            return MergeRole::kBookmark;
        return MergeRole::kNeither;
    }
    std::string_view Title(const XbelNode& node) const
    {
        const XbelNode* bookmark = Bookmark(node);
        // An alias answers with the title of its bookmark, not its own; a folder, for which
        // Bookmark gives nullptr, with its own title.
        return bookmark != nullptr ? std::string_view(bookmark->title) : node.title;
    }
    std::string_view Url(const XbelNode& node) const
    {
        const XbelNode* bookmark = Bookmark(node);
        return bookmark != nullptr ? std::string_view(bookmark->Attribute("href")) : "";
    }

    // Builds a node without an id, so no alias can refer to it. The texts should have been through
    // XmlText. Dates arrive as decimal seconds and are stored as ISO attributes: an added date of
    // "0" becomes "1970-01-01T00:00:00Z".
    XbelNode Make(const StoreEntry& entry) const
    {
        XbelNode node(entry.isDir ? XbelNode::kFolder : XbelNode::kBookmark);
        if (!entry.isDir)
            node.attributes.emplace_back("href", entry.url);
        const std::pair<const char*, const std::string*> dates[] = {
            { "added", &entry.added },
            { "visited", &entry.visited },
            { "modified", &entry.modified },
        };
        for (const auto& [name, seconds] : dates) {
            // XBEL gives a folder only the date it was added.
            if (entry.isDir && std::string_view(name) != "added")
                continue;
            std::string date = IsoDateOfSeconds(*seconds);
            // A date that is empty, not a number or past the year 9999 gives "", and its attribute
            // is left out.
            if (!date.empty())
                node.attributes.emplace_back(name, std::move(date));
        }
        node.title = entry.title;
        if (!IsBlank(entry.description))
            node.desc = entry.description;
        return node;
    }

private:
    // The bookmark a bookmark or an alias stands for; nullptr for anything else.
    const XbelNode* Bookmark(const XbelNode& node) const
    {
        if (node.kind == XbelNode::kBookmark)
            return &node;
        if (node.kind != XbelNode::kAlias)
            return nullptr;
        const auto found = fBookmarks.find(node.Attribute("ref"));
        return found == fBookmarks.end() ? nullptr : found->second;
    }

    // Bookmarks by their id attribute, filled by the constructor alone.
    std::unordered_map<std::string_view, const XbelNode*> fBookmarks;
};

// For an alias the caller passes the node it refers to, but the level of the alias itself, so the
// entry appears where the alias stands.
StoreEntry EntryOf(const XbelNode& node, uint32 level)
{
    StoreEntry entry;
    entry.isDir = node.kind == XbelNode::kFolder;
    entry.level = level;
    entry.title = node.title;
    entry.description = node.desc;
    entry.added = SecondsOfIsoDate(node.Attribute("added"));
    // KDE's own metadata is only the second choice: a readable date in the attribute wins.
    if (entry.added.empty())
        entry.added = node.kdeAdded;
    if (!entry.isDir) {
        entry.url = node.Attribute("href");
        entry.visited = SecondsOfIsoDate(node.Attribute("visited"));
        if (entry.visited.empty())
            entry.visited = node.kdeVisited;
        entry.modified = SecondsOfIsoDate(node.Attribute("modified"));
    }
    return entry;
}

// Follows symbolic links, so a link whose target is gone does not count. The kind of file is not
// looked at.
bool Exists(const std::string& path)
{
    struct stat named;
    return stat(path.c_str(), &named) == 0;
}

}  // namespace

// Reads from left to right with one position, `at`, and gives up at the first part that does not
// fit. "2007-12-01T12:30:00+02:00" is day 13848, or 1196467200 seconds, plus 45000 for the time,
// minus an offset of 7200: "1196505000".
std::string SecondsOfIsoDate(std::string_view text)
{
    size_t at = 0;
    unsigned year, month, day, hour = 0, minute = 0, second = 0;
    // The order matters: month and day are tested only after Digits has set them. DaysFromCivil
    // does no checking of its own.
    if (!Digits(text, &at, 4, &year) || !Skip(text, &at, '-') || !Digits(text, &at, 2, &month)
        || !Skip(text, &at, '-') || !Digits(text, &at, 2, &day) || month < 1 || month > 12
        || day < 1 || day > 31)
        return "";
    int64_t offset = 0;
    // A date alone skips this block and stands for midnight UTC.
    if (at < text.size()) {
        if (!Skip(text, &at, 'T') && !Skip(text, &at, ' '))
            return "";
        if (!Digits(text, &at, 2, &hour) || !Skip(text, &at, ':') || !Digits(text, &at, 2, &minute))
            return "";
        // Seconds may be missing, as in "12:30", but a colon must be followed by two digits.
        if (Skip(text, &at, ':') && !Digits(text, &at, 2, &second))
            return "";
        // A fraction needs at least one digit after its point or comma; its value is dropped, as
        // the result counts whole seconds.
        if (Skip(text, &at, '.') || Skip(text, &at, ',')) {
            const size_t start = at;
            while (at < text.size() && text[at] >= '0' && text[at] <= '9')
                at++;
            if (at == start)
                return "";
        }
        // Hour 24 and second 60, which ISO 8601 knows for the end of a day and for leap seconds,
        // pass and carry over in the sum: 24:00:00 is midnight of the next day.
        if (hour > 24 || minute > 59 || second > 60)
            return "";
        // "Z" leaves the offset at 0, and so does a time without any zone.
        if (Skip(text, &at, 'Z')) {
        } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            const int sign = text[at] == '-' ? -1 : 1;
            at++;
            unsigned zoneHours, zoneMinutes = 0;
            if (!Digits(text, &at, 2, &zoneHours))
                return "";
            // The colon and the minutes are optional, so "+02:00", "+0200" and "+02" mean the
            // same.
            Skip(text, &at, ':');
            if (at < text.size() && !Digits(text, &at, 2, &zoneMinutes))
                return "";
            offset = sign * (static_cast<int64_t>(zoneHours) * 3600 + zoneMinutes * 60);
        }
        // Anything left over makes the whole text invalid; no date is taken from its beginning
        // alone.
        if (at != text.size())
            return "";
    }
    // A zone ahead of UTC has a positive offset, so subtracting it gives UTC.
    // 1970-01-01T00:00:00+01:00 comes to -3600 and therefore to "".
    const int64_t seconds
        = DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
    return seconds < 0 ? std::string() : std::to_string(seconds);
}

std::string IsoDateOfSeconds(std::string_view seconds)
{
    int64_t value = 0;
    // IsDecimalCount keeps out anything that is not a count, and from_chars reports a number too
    // large for 64 bits.
    if (!IsDecimalCount(seconds)
        || std::from_chars(seconds.data(), seconds.data() + seconds.size(), value).ec != std::errc()
        || value > 253402300799)  // 9999-12-31T23:59:59Z, the last four-digit year
        return "";
    int64_t year;
    unsigned month, day;
    CivilFromDays(value / 86400, &year, &month, &day);
    // The value is not negative here, so the division and the remainder split it cleanly: 86399 is
    // day 0 and 23:59:59.
    const int64_t inDay = value % 86400;
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ",
        static_cast<long long>(year), month, day, static_cast<long long>(inDay / 3600),
        static_cast<long long>(inDay / 60 % 60), static_cast<long long>(inDay % 60));
    return text;
}

// Makes two passes, since an alias may stand before the entry it refers to: the first gathers the
// ids, the second lists the entries.
std::vector<StoreEntry> XbelEntries(const XbelNode& root, std::vector<std::string>* passedOver)
{
    // What an alias may refer to: the folders and bookmarks by their ids.
    std::unordered_map<std::string_view, const XbelNode*> byId;
    std::vector<const XbelNode*> walk { &root };
    while (!walk.empty()) {
        const XbelNode* node = walk.back();
        walk.pop_back();
        for (const XbelNode& child : node->children) {
            const std::string& id = child.Attribute("id");
            if (!id.empty()
                && (child.kind == XbelNode::kFolder || child.kind == XbelNode::kBookmark))
                byId.emplace(id, &child);
            walk.push_back(&child);
        }
    }

    std::vector<StoreEntry> entries;
    // The open folders from the root down, each with the index of its next child. Coming back to a
    // folder continues where it was left, which keeps the file's order.
    std::vector<std::pair<const XbelNode*, size_t>> open { { &root, 0 } };
    while (!open.empty()) {
        auto& [folder, next] = open.back();
        if (next == folder->children.size()) {
            open.pop_back();
            continue;
        }
        // The index is advanced before anything is pushed: emplace_back below may reallocate
        // `open` and invalidate the references `folder` and `next`.
        const XbelNode& child = folder->children[next++];
        // With only the root open the level is 0.
        const uint32 level = static_cast<uint32>(open.size() - 1);
        if (child.kind == XbelNode::kAlias) {
            const std::string& ref = child.Attribute("ref");
            const auto found = byId.find(ref);
            // Aliases are not in byId, so an alias of an alias ends up here too, which also rules
            // out endless chains.
            if (found == byId.end()) {
                if (passedOver != nullptr)
                    passedOver->push_back(
                        "an alias to \"" + ref + "\", which names no bookmark or folder");
                continue;
            }
            // The folder an alias names is not walked again: that could
            // never end for an alias inside the folder it names.
            entries.push_back(EntryOf(*found->second, level));
            continue;
        }
        // Separators have no place in the record list.
        if (child.kind != XbelNode::kFolder && child.kind != XbelNode::kBookmark)
            continue;
        entries.push_back(EntryOf(child, level));
        if (child.kind == XbelNode::kFolder && !child.children.empty())
            open.emplace_back(&child, 0);
    }
    return entries;
}

size_t MergeIntoXbel(
    XbelNode* root, const std::vector<StoreEntry>& entries, std::vector<bool>* there)
{
    if (there != nullptr)
        there->clear();
    // Built before the first entry is placed, so aliases are resolved by the bookmarks the tree
    // had at the start.
    XbelStore store(*root);
    TreeMerge<XbelNode, XbelStore> merge(root, &store);
    for (const StoreEntry& entry : entries) {
        StoreEntry stored = entry;
        // The tree's own texts went through XmlText when they were read; without the same step
        // here, an entry with a control character would not match its stored copy and would be
        // added again at each merge.
        for (std::string* text : { &stored.title, &stored.url, &stored.description })
            *text = XmlText(*text);
        const bool found = merge.Place(stored);
        if (there != nullptr)
            there->push_back(found);
    }
    return merge.Added();
}

std::vector<std::string> XbelCandidates(const std::string& home, const std::string& dataHome)
{
    std::vector<std::string> found;
    // A home of "/" would otherwise give a path that starts with two slashes.
    const std::string base = home == "/" ? std::string() : home;
    for (const std::string& folder : { dataHome, base + "/.local/share" }) {
        // The XDG base directory rule: a relative XDG_DATA_HOME is ignored.
        if (folder.empty() || folder[0] != '/')
            continue;
        const std::string path = folder + "/konqueror/bookmarks.xml";
        // If XDG_DATA_HOME is set to the default folder, both turns give the same path, which is
        // listed once.
        if (Exists(path) && (found.empty() || found.back() != path))
            found.push_back(path);
    }
    return found;
}

std::vector<std::string> XbelCandidates()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // An unset variable becomes "", which the other overload skips.
    return XbelCandidates(user_home_folder(), dataHome != nullptr ? dataHome : "");
}

// Both kinds of failure come back as a status: the one from reading the file as it is, and a parse
// error as B_BAD_VALUE with the reason in the message.
StoreStatus ReadXbelFile(const std::string& path, XbelNode* root)
{
    std::string bytes;
    StoreStatus status = ReadStoreFile(path, kKind, &bytes);
    if (!status.Ok())
        return status;
    std::string why;
    if (!ReadXbel(bytes, root, &why))
        return StoreStatus::Failed(B_BAD_VALUE, path + " is not " + kKind + ": " + why + ".");
    return {};
}

bool LookIntoXbelFile(
    const std::string& path, const std::vector<StoreEntry>& entries, std::vector<bool>* there)
{
    XbelNode root;
    const StoreStatus status = ReadXbelFile(StoreFileTarget(path), &root);
    // A file that does not exist is no failure here: the root stays empty and the entries are
    // merged into that. On other errors *there is not touched.
    if (!status.Ok() && status.code != B_ENTRY_NOT_FOUND)
        return false;
    MergeIntoXbel(&root, entries, there);
    return true;
}

StoreStatus MergeIntoXbelFile(
    const std::string& path, const std::vector<StoreEntry>& entries, std::vector<bool>* there)
{
    // UpdateStoreFile hands over the present content, or null when there is no file. A parse error
    // returns before *text is set, so a file of another format is not replaced by an almost empty
    // one.
    return UpdateStoreFile(path, kKind,
        [&](const std::string& target, const std::string* existing, std::string* text) {
            XbelNode root;
            std::string why;
            if (existing != nullptr && !ReadXbel(*existing, &root, &why))
                return StoreStatus::Failed(
                    B_BAD_VALUE, target + " is not " + kKind + ": " + why + ".");
            MergeIntoXbel(&root, entries, there);
            *text = WriteXbel(root);
            return StoreStatus();
        });
}
