// Arbitrary titles, kinds, levels and selections exported through a real
// handler into a real folder in which links and clashing names were planted
// first. Whatever the titles hold ("/", "\\", ":", "*", control bytes, "."
// and ".."), and whatever stands in the way, nothing outside the destination
// changes, nothing planted changes, and every selected record lands exactly
// once, in the folders its level puts it in (each under its name or the
// store's next free one), without an alert.
//
// Input: one byte whose bit 0 picks the store (0 NetPositive, 1 Explorer) and
// whose bits 1-6, two for each of the first three records, plant an entry of
// that record's name in the destination (1 a link to a folder outside, 2 a
// plain file, 3 a bookmark of the store with a URL of no record); then per
// record a header byte (bit 0 folder, bit 1 not selected, bits 2-3 level), a
// length byte (the title takes length % 64 bytes; a NUL counts as '.') and the
// title's bytes. Every bookmark gets a URL of its own.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <vector>

#include <Path.h>
#include <TypeConstants.h>

#include <Bookmark.h>
#include <BookmarkHandler.h>
#include <ExplorerHandler.h>
#include <NetPositiveHandler.h>
#include <UrlNames.h>

#include "FuzzKit.h"

using namespace gftest;

namespace {

constexpr size_t kMaxRecords = 24;

struct Input {
    bool explorer = false;
    unsigned plants = 0;  // two bits per planted entry
    struct Record {
        std::string title;
        bool isDir;
        bool selected;
        uint32 level;
    };
    std::vector<Record> records;
};

Input Parse(const uint8_t* data, size_t size)
{
    Input input;
    if (size == 0)
        return input;
    input.explorer = data[0] & 1;
    input.plants = (data[0] >> 1) & 0x3F;
    for (size_t at = 1; at + 1 < size && input.records.size() < kMaxRecords;) {
        const uint8_t header = data[at];
        const size_t length = std::min<size_t>(data[at + 1] % 64, size - at - 2);
        std::string title(reinterpret_cast<const char*>(data + at + 2), length);
        std::replace(title.begin(), title.end(), '\0', '.');
        input.records.push_back({ title, (header & 1) != 0, (header & 2) == 0,
            static_cast<uint32>((header >> 2) & 3) });
        at += 2 + length;
    }
    return input;
}

std::string UrlOf(size_t index)
{
    return "http://record.example/" + std::to_string(index);
}

// The record's name in its folder: its stored title with the three
// replacements, "_" before a name that would not name a new entry, and for
// Explorer '+' for every '*'. A bookmark whose title shows nothing is named
// by its URL, "http://record.example/7" as "record.example_7".
std::string NameOf(const Bookmark* record, bool explorer)
{
    std::string name = record->title;
    if (!record->isDir && is_blank_title(name)) {
        name = std::string(record->url).substr(std::strlen("http://"));
        std::replace(name.begin(), name.end(), '/', '_');
    }
    for (char& byte : name) {
        if (byte == '/')
            byte = '%';
        else if (byte == '\\')
            byte = '`';
        else if (byte == ':')
            byte = ';';
        else if (byte == '*' && explorer)
            byte = '+';
    }
    if (name.empty() || name == "." || name == "..")
        name = "_" + name;
    return name;
}

// True when `name` is `base` or one of the store's next free names for it
// (a bookmark's names end in ".url" in Explorer; a folder's never do).
bool InFamily(const std::string& name, const std::string& base, bool explorer, bool folder = false)
{
    auto number = [](const std::string& text, size_t from, size_t to, unsigned least) {
        if (to <= from || text[from] == '0')
            return false;
        unsigned long value = 0;
        for (size_t i = from; i < to; i++) {
            if (text[i] < '0' || text[i] > '9')
                return false;
            value = value * 10 + static_cast<unsigned>(text[i] - '0');
        }
        return value >= least;
    };
    if (!explorer || folder) {
        if (explorer) {
            const std::string prefix = base + " (";
            if (name == base)
                return true;
            return name.size() > prefix.size() + 1 && name.compare(0, prefix.size(), prefix) == 0
                && name.back() == ')' && number(name, prefix.size(), name.size() - 1, 2);
        }
        if (name == base)
            return true;
        const std::string prefix = base + " ";
        return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0
            && number(name, prefix.size(), name.size(), 1);
    }
    if (name == base + ".url")
        return true;
    const std::string prefix = base + " (";
    const std::string suffix = ").url";
    return name.size() > prefix.size() + suffix.size()
        && name.compare(0, prefix.size(), prefix) == 0
        && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0
        && number(name, prefix.size(), name.size() - suffix.size(), 2);
}

struct Tree {
    std::set<std::string> folders;             // relative paths
    std::map<std::string, std::string> files;  // relative path -> identity (its URL)
};

std::string RawXattr(const std::string& path, const char* xname)
{
    char value[1024];
    const ssize_t length = getxattr(path.c_str(), xname, value, sizeof(value));
    return length < 0 ? std::string("<none>") : std::string(value, static_cast<size_t>(length));
}

std::string Typed(const std::string& text, type_code type = B_STRING_TYPE)
{
    return std::string(reinterpret_cast<const char*>(&type), sizeof(type)) + text;
}

// What the export left in the destination; aborts on anything that is neither
// a folder nor a bookmark file as the store writes it.
Tree Scan(const std::string& destination, bool explorer,
    const std::map<std::string, const Bookmark*>& byUrl, const std::set<std::string>& planted)
{
    Tree tree;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(destination, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::string full = it->path().string();
        const std::string relative = full.substr(destination.size() + 1);
        if (planted.count(relative) != 0) {
            it.disable_recursion_pending();
            continue;
        }
        struct stat status;
        FUZZ_CHECK(lstat(full.c_str(), &status) == 0, "cannot stat %s", full.c_str());
        if (S_ISDIR(status.st_mode)) {
            tree.folders.insert(relative);
            continue;
        }
        FUZZ_CHECK(S_ISREG(status.st_mode), "%s is neither a folder nor a file", full.c_str());
        std::string url;
        if (explorer) {
            std::error_code readError;
            const auto length = std::filesystem::file_size(full, readError);
            std::string content(static_cast<size_t>(length), '\0');
            FILE* in = fopen(full.c_str(), "rb");
            FUZZ_CHECK(
                in != nullptr && fread(content.data(), 1, content.size(), in) == content.size(),
                "cannot read %s", full.c_str());
            fclose(in);
            const std::string head = "[InternetShortcut]\t\nURL=";
            FUZZ_CHECK(content.compare(0, head.size(), head) == 0
                    && content.size() >= head.size() + 2
                    && content.compare(content.size() - 2, 2, "\t\n") == 0,
                "%s is not a Favorites file as written: \"%s\"", full.c_str(), content.c_str());
            url = content.substr(head.size(), content.size() - head.size() - 2);
        } else {
            FUZZ_CHECK(status.st_size == 0, "%s holds data", full.c_str());
            const std::string value = RawXattr(full, "user.haiku.META:url");
            FUZZ_CHECK(value.size() > 5 && value.back() == '\0', "%s: META:url \"%s\"",
                full.c_str(), value.c_str());
            url = value.substr(4, value.size() - 5);
            FUZZ_CHECK(value == Typed(url + '\0'), "%s: META:url type", full.c_str());
            const auto record = byUrl.find(url);
            FUZZ_CHECK(
                record != byUrl.end(), "%s holds an unknown URL %s", full.c_str(), url.c_str());
            FUZZ_CHECK(RawXattr(full, "user.haiku.META:title")
                    == Typed(std::string(record->second->title) + '\0'),
                "%s: META:title is not the record's title", full.c_str());
            FUZZ_CHECK(RawXattr(full, "user.haiku.BEOS:TYPE")
                    == Typed(
                        std::string("application/x-vnd.Be-bookmark") + '\0', B_MIME_STRING_TYPE),
                "%s: BEOS:TYPE", full.c_str());
        }
        tree.files[relative] = url;
    }
    FUZZ_CHECK(!error, "cannot list %s: %s", destination.c_str(), error.message().c_str());
    return tree;
}

// One entry as a line: its kind and size, its URL attribute and what a link points to.
std::string EntryState(const std::string& path)
{
    struct stat status;
    if (lstat(path.c_str(), &status) != 0)
        return path + " missing";
    std::string line = path + " " + std::to_string(status.st_mode) + " "
        + std::to_string(status.st_size) + " " + RawXattr(path, "user.haiku.META:url");
    std::error_code error;
    if (S_ISLNK(status.st_mode))
        line += " -> " + std::filesystem::read_symlink(path, error).string();
    return line;
}

// Every entry below folder (links not followed).
std::set<std::string> Listing(const std::string& folder)
{
    std::set<std::string> lines;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        lines.insert(EntryState(it->path().string()));
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string destination = [] {
        const std::string made = ScratchFolder() + "/D";
        std::filesystem::create_directory(made);
        return made;
    }();
    static const std::string outside = [] {
        const std::string made = ScratchFolder() + "/outside";
        std::filesystem::create_directory(made);
        WriteWholeFile(made + "/keep", "kept", 4);
        return made;
    }();
    const Input input = Parse(data, size);
    ResetRecords();
    ClearAlerts();
    TakeOutput();
    EmptyFolder(destination);

    std::map<std::string, const Bookmark*> byUrl;
    for (size_t i = 0; i < input.records.size(); i++) {
        const Input::Record& r = input.records[i];
        const std::string url = r.isDir ? "" : UrlOf(i);
        if (r.isDir)
            BookHandler->AddFolder(r.title, r.level);
        else
            BookHandler->AddBookmark(url, r.title, r.level);
        Bookmark* record = BookHandler->RecordAt(static_cast<int32>(i));
        record->SetSelected(r.selected);
        if (!r.isDir)
            byUrl[url] = record;
    }

    // What stands in the way: entries of the first records' names at the top.
    std::set<std::string> planted;
    for (size_t i = 0; i < 3 && i < input.records.size(); i++) {
        const unsigned kind = (input.plants >> (2 * i)) & 3;
        const Bookmark* record = BookHandler->RecordAt(static_cast<int32>(i));
        const std::string name
            = NameOf(record, input.explorer) + (input.explorer && !record->isDir ? ".url" : "");
        const std::string path = destination + "/" + name;
        if (kind == 0 || planted.count(name) != 0)
            continue;
        planted.insert(name);
        if (kind == 1) {
            FUZZ_CHECK(symlink("../outside", path.c_str()) == 0, "cannot plant a link");
        } else if (kind == 2) {
            WriteWholeFile(path, "plain", 5);
        } else if (input.explorer) {
            const std::string content = "[InternetShortcut]\t\nURL=http://planted/\t\n";
            WriteWholeFile(path, content.data(), content.size());
        } else {
            WriteWholeFile(path, "", 0);
            const std::string url = Typed(std::string("http://planted/") + '\0');
            FUZZ_CHECK(
                setxattr(path.c_str(), "user.haiku.META:url", url.data(), url.size(), 0) == 0,
                "cannot plant a bookmark");
        }
    }
    std::set<std::string> plantedBefore;
    for (const std::string& name : planted)
        plantedBefore.insert(EntryState(destination + "/" + name));
    const std::set<std::string> outsideBefore = Listing(outside);

    bool result;
    {
        BPath path(destination.c_str());
        if (input.explorer) {
            ExplorerHandler handler;
            result = handler.Export(&path);
        } else {
            NetPositiveHandler handler;
            result = handler.Export(&path);
        }
    }
    FUZZ_CHECK(result, "the export failed");
    const std::string output = TakeOutput();
    FUZZ_CHECK(output.empty(), "the export printed \"%s\"", output.c_str());

    // Nothing beside the destination, nothing outside it or planted changed, and no record changed.
    for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder())) {
        FUZZ_CHECK(entry.path().filename() == "D" || entry.path().filename() == "outside",
            "written beside the destination: %s", entry.path().c_str());
    }
    FUZZ_CHECK(Listing(outside) == outsideBefore, "something outside the destination changed");
    std::set<std::string> plantedAfter;
    for (const std::string& name : planted)
        plantedAfter.insert(EntryState(destination + "/" + name));
    FUZZ_CHECK(plantedAfter == plantedBefore, "a planted entry changed");
    for (size_t i = 0; i < input.records.size(); i++) {
        const Bookmark* record = BookHandler->RecordAt(i);
        FUZZ_CHECK(record->IsSelected() == input.records[i].selected
                && record->level == input.records[i].level,
            "record %zu changed", i);
    }

    const Tree tree = Scan(destination, input.explorer, byUrl, planted);

    // The walk again, as the records' levels say it goes: each selected
    // bookmark in the folders of the selected folder records open above it,
    // each folder under its name or the next free one.
    std::vector<std::string> open;
    std::set<std::string> claimed;
    for (size_t i = 0; i < input.records.size(); i++) {
        const Bookmark* record = BookHandler->RecordAt(i);
        while (open.size() > record->level)
            open.pop_back();
        if (!record->IsSelected())
            continue;
        const std::string name = NameOf(record, input.explorer);
        if (record->isDir) {
            open.push_back(name);
            continue;
        }
        const std::string url = UrlOf(i);
        std::vector<std::string> where;
        for (const auto& [path, identity] : tree.files) {
            if (identity == url)
                where.push_back(path);
        }
        FUZZ_CHECK(where.size() == 1, "record %zu (\"%s\") landed %zu times", i, record->title,
            where.size());
        std::vector<std::string> parts;
        for (size_t from = 0;;) {
            const size_t slash = where[0].find('/', from);
            parts.push_back(
                where[0].substr(from, slash == std::string::npos ? slash : slash - from));
            if (slash == std::string::npos)
                break;
            from = slash + 1;
        }
        FUZZ_CHECK(parts.size() == open.size() + 1, "record %zu landed at \"%s\", %zu folders deep",
            i, where[0].c_str(), open.size());
        for (size_t k = 0; k < open.size(); k++) {
            FUZZ_CHECK(InFamily(parts[k], open[k], input.explorer, true),
                "record %zu landed in \"%s\" for the folder \"%s\"", i, parts[k].c_str(),
                open[k].c_str());
        }
        FUZZ_CHECK(InFamily(parts.back(), name, input.explorer),
            "record %zu landed as \"%s\" for the name \"%s\"", i, parts.back().c_str(),
            name.c_str());
        claimed.insert(where[0]);
    }

    FUZZ_CHECK(claimed.size() == tree.files.size(), "%zu files, %zu of them selected records",
        tree.files.size(), claimed.size());
    const auto& alerts = Alerts();
    FUZZ_CHECK(alerts.empty(), "%zu alerts; first: \"%s\"", alerts.size(),
        alerts.empty() ? "" : alerts[0].text.c_str());
    return 0;
}
