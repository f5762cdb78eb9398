// Arbitrary titles, kinds, levels and selections exported through a real
// handler into a real, empty folder. Whatever the titles hold ("/", "\\", ":",
// "*", control bytes, "." and ".."), every name written stays inside the
// destination, and every selected record lands exactly once where its level
// puts it, or is reported because a bookmark file stands where its folder
// should be.
//
// Input: one byte whose bit 0 picks the store (0 NetPositive, 1 Explorer),
// then per record a header byte (bit 0 folder, bit 1 not selected, bits 2-3
// level), a length byte (the title takes length % 64 bytes; a NUL counts as '.')
// and the title's bytes. Every bookmark gets a URL of its own.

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

#include "FuzzKit.h"

using namespace fuzz_kit;

namespace {

constexpr size_t kMaxRecords = 24;

struct Input {
    bool explorer = false;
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
// Explorer '+' for every '*'.
std::string NameOf(const Bookmark* record, bool explorer)
{
    std::string name = record->title;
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

std::string Join(const std::vector<std::string>& names)
{
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : "/") + name;
    return joined;
}

std::string Below(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + "/" + name;
}

// True when `name` is `base` or one of the store's next free names for it.
bool InFamily(const std::string& name, const std::string& base, bool explorer)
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
    if (!explorer) {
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
    std::set<std::string> folders;           // relative paths
    std::map<std::string, std::string> files;  // relative path -> identity (its URL)
};

std::string RawXattr(const std::string& path, const char* xname)
{
    char value[1024];
    const ssize_t length = getxattr(path.c_str(), xname, value, sizeof(value));
    return length < 0 ? std::string("<none>") : std::string(value, static_cast<size_t>(length));
}

std::string Typed(const std::string& text)
{
    const type_code type = B_STRING_TYPE;
    return std::string(reinterpret_cast<const char*>(&type), sizeof(type)) + text;
}

// What the export left in the destination; aborts on anything that is neither
// a folder nor a bookmark file as the store writes it.
Tree Scan(const std::string& destination, bool explorer, const std::map<std::string,
    const Bookmark*>& byUrl)
{
    Tree tree;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(destination, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::string full = it->path().string();
        const std::string relative = full.substr(destination.size() + 1);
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
            FUZZ_CHECK(in != nullptr && fread(content.data(), 1, content.size(), in)
                    == content.size(), "cannot read %s", full.c_str());
            fclose(in);
            const std::string head = "[InternetShortcut]\t\nURL=";
            FUZZ_CHECK(content.compare(0, head.size(), head) == 0 && content.size() >= head.size() + 2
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
            FUZZ_CHECK(record != byUrl.end(), "%s holds an unknown URL %s", full.c_str(),
                url.c_str());
            FUZZ_CHECK(RawXattr(full, "user.haiku.META:title")
                    == Typed(std::string(record->second->title) + '\0'),
                "%s: META:title is not the record's title", full.c_str());
            FUZZ_CHECK(RawXattr(full, "user.haiku.BEOS:TYPE")
                    == Typed(std::string("application/x-vnd.Be-bookmark") + '\0'),
                "%s: BEOS:TYPE", full.c_str());
        }
        tree.files[relative] = url;
    }
    FUZZ_CHECK(!error, "cannot list %s: %s", destination.c_str(), error.message().c_str());
    return tree;
}

// The first prefix of `folder` (a relative path) that is a file in the tree.
const std::string* BlockingFile(const Tree& tree, const std::string& folder)
{
    for (size_t slash = 0;; slash++) {
        slash = folder.find('/', slash);
        const std::string prefix = folder.substr(0, slash);
        const auto file = tree.files.find(prefix);
        if (file != tree.files.end())
            return &file->first;
        FUZZ_CHECK(tree.folders.count(prefix) != 0,
            "folder %s is missing, and no file stands in its way", prefix.c_str());
        if (slash == std::string::npos)
            return nullptr;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string destination = [] {
        const std::string made = ScratchFolder() + "/D";
        std::filesystem::create_directory(made);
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
        auto* record = new Bookmark(url.c_str(), r.title.c_str(), "", "", "", "", "", r.isDir,
            r.level);
        record->SetSelected(r.selected);
        BookHandler->bookmarks.AddItem(record);
        if (!r.isDir)
            byUrl[url] = record;
    }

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
    FUZZ_CHECK(TakeOutput().empty(), "the export printed something");

    // Nothing beside the destination, and no record changed.
    size_t beside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder())) {
        FUZZ_CHECK(entry.path().filename() == "D", "written outside the destination: %s",
            entry.path().c_str());
        beside++;
    }
    FUZZ_CHECK(beside == 1, "the destination itself is gone");
    for (size_t i = 0; i < input.records.size(); i++) {
        const Bookmark* record = static_cast<const Bookmark*>(BookHandler->bookmarks.ItemAt(i));
        FUZZ_CHECK(record->IsSelected() == input.records[i].selected
                && record->level == input.records[i].level,
            "record %zu changed", i);
    }

    const Tree tree = Scan(destination, input.explorer, byUrl);

    // The walk again, as the records' levels and the names say it goes.
    std::vector<std::string> open;
    std::set<std::string> expectedFolders;
    std::vector<std::string> expectedAlerts;
    std::set<std::string> claimed;
    for (size_t i = 0; i < input.records.size(); i++) {
        const Bookmark* record = static_cast<const Bookmark*>(BookHandler->bookmarks.ItemAt(i));
        while (open.size() > record->level)
            open.pop_back();
        if (!record->IsSelected())
            continue;
        const std::string folder = Join(open);
        const std::string name = NameOf(record, input.explorer);
        const std::string absolute = destination + "/" + Below(folder, name);
        const std::string* blocker = folder.empty() ? nullptr : BlockingFile(tree, folder);

        if (record->isDir) {
            const std::string mine = Below(folder, name);
            expectedFolders.insert(mine);
            if (blocker != nullptr) {
                expectedAlerts.push_back("Error creating directory \"" + absolute
                    + "\":\n" + strerror(ENOTDIR));
            } else if (tree.folders.count(mine) == 0) {
                FUZZ_CHECK(tree.files.count(mine) != 0,
                    "folder %s was not made, and no file stands in its way", mine.c_str());
            }
            open.push_back(name);
            continue;
        }

        const std::string url = UrlOf(i);
        std::vector<std::string> where;
        for (const auto& [path, identity] : tree.files) {
            if (identity == url)
                where.push_back(path);
        }
        if (blocker != nullptr) {
            FUZZ_CHECK(where.empty(), "record %zu written below the file %s", i,
                blocker->c_str());
            expectedAlerts.push_back(input.explorer
                    ? "An error occoured exporting " + absolute + ".url:\n" + strerror(ENOTDIR)
                    : "Bookmark \"" + absolute + "\" could not be created:\n"
                        + strerror(ENOTDIR));
            continue;
        }
        FUZZ_CHECK(where.size() == 1, "record %zu (\"%s\") landed %zu times", i, record->title,
            where.size());
        const std::string& landed = where[0];
        const size_t slash = landed.rfind('/');
        const std::string landedFolder = slash == std::string::npos ? "" : landed.substr(0, slash);
        const std::string landedName = slash == std::string::npos ? landed : landed.substr(slash + 1);
        FUZZ_CHECK(landedFolder == folder, "record %zu landed in \"%s\", not in \"%s\"", i,
            landedFolder.c_str(), folder.c_str());
        FUZZ_CHECK(InFamily(landedName, name, input.explorer),
            "record %zu landed as \"%s\" for the name \"%s\"", i, landedName.c_str(),
            name.c_str());
        claimed.insert(landed);
    }

    FUZZ_CHECK(claimed.size() == tree.files.size(), "%zu files, %zu of them selected records",
        tree.files.size(), claimed.size());
    for (const std::string& folder : tree.folders)
        FUZZ_CHECK(expectedFolders.count(folder) != 0, "unexpected folder %s", folder.c_str());

    const auto& alerts = Alerts();
    FUZZ_CHECK(alerts.size() == expectedAlerts.size(), "%zu alerts, expected %zu%s%s",
        alerts.size(), expectedAlerts.size(), alerts.empty() ? "" : "; first: ",
        alerts.empty() ? "" : alerts[0].text.c_str());
    for (size_t i = 0; i < alerts.size(); i++) {
        FUZZ_CHECK(alerts[i].title == "ERROR" && alerts[i].text == expectedAlerts[i],
            "alert %zu: \"%s\", expected \"%s\"", i, alerts[i].text.c_str(),
            expectedAlerts[i].c_str());
    }
    return 0;
}
