// Reading places.sqlite: a consistent copy of the database and its WAL is
// taken first and only the copy is opened, so a running Firefox's lock and its
// WAL stay untouched.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include <Errors.h>

#include "FirefoxPlaces.h"
#include "FirefoxSqlite.h"

namespace {

// The three arrays run in parallel: one index gives a top folder's GUID, its title and its
// BrowserRoot, and kUnfiledRoot and kMobileRoot are such indices. Reorder them together; the order
// is also that of the top folders in the tree.
constexpr std::string_view kRootGuids[]
    = { "menu________", "toolbar_____", "unfiled_____", "mobile______" };
constexpr const char* kRootTitles[]
    = { "Bookmarks Menu", "Bookmarks Toolbar", "Other Bookmarks", "Mobile Bookmarks" };
constexpr BrowserRoot kRootKinds[]
    = { BrowserRoot::Menu, BrowserRoot::Toolbar, BrowserRoot::Other, BrowserRoot::Mobile };
// Kept out of kRootGuids, so the tags folder is not linked among the top folders; its rows serve
// to look up tags.
constexpr std::string_view kTagsGuid = "tags________";
constexpr int kUnfiledRoot = 2;
constexpr int kMobileRoot = 3;

// `doing` follows the word "Error" in the message, so it has to be a phrase such as "copying the
// file".
FirefoxStatus SystemFailure(int error, const std::string& doing)
{
    FirefoxStatus status;
    status.code = error;
    status.message = "Error " + doing + ": " + std::strerror(error) + ".";
    return status;
}

// What a file looked like at one moment, compared before and after a copy to notice a change. A
// missing file keeps the defaults, so a WAL absent both times compares equal, while one that
// appeared or vanished doesn't.
struct Identity {
    bool exists = false;
    off_t size = 0;
    struct timespec changed { };
    bool operator==(const Identity& other) const
    {
        return exists == other.exists && size == other.size
            && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

Identity IdentityOf(const std::string& path)
{
    Identity identity;
    struct stat info;
    if (stat(path.c_str(), &info) == 0) {
        identity.exists = true;
        identity.size = info.st_size;
        identity.changed = info.st_mtim;
    }
    return identity;
}

// Returns 0 or the errno of the first failure. A failed copy may leave a partial file at `to`,
// which the caller removes.
int CopyFile(const std::string& from, const std::string& to)
{
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    // O_EXCL refuses a file that is already there, so an earlier attempt's copy must be unlinked
    // first. Mode 0600 keeps the bookmarks readable by their owner alone.
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        // Saved before close, which may set errno itself.
        const int error = errno;
        close(in);
        return error;
    }
    int error = 0;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            break;
        }
        // write may take fewer bytes than asked: with 65536 read and 40000 written, the next turn
        // writes the other 25536 from offset 40000.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(out, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0) {
                error = errno;
                break;
            }
            done += put;
        }
        if (error != 0)
            break;
    }
    close(in);
    // Some file systems report a failed write only at close, so its result counts too, unless an
    // earlier error is already held.
    if (close(out) != 0 && error == 0)
        error = errno;
    return error;
}

// A private folder for the copy, removed with what is in it.
class Snapshot {
public:
    // rmdir removes only an empty folder, so the copy and the side files SQLite may have made next
    // to it go first. An empty fFolder means that no folder was made.
    ~Snapshot()
    {
        if (fFolder.empty())
            return;
        for (const char* suffix : { "", "-wal", "-shm", "-journal" })
            unlink((Database() + suffix).c_str());
        rmdir(fFolder.c_str());
    }

    // The database and its WAL, copied until a copy is taken during which
    // neither changed (a Firefox at work may write or checkpoint meanwhile).
    FirefoxStatus Take(const std::string& live)
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp")
            + "/gleanfold-places-XXXXXX";
        // mkdtemp replaces the X's in place, so `pattern` holds the real name afterwards. fFolder
        // is set only on success, which keeps the destructor from touching anything after a
        // failure.
        if (mkdtemp(pattern.data()) == nullptr)
            return SystemFailure(errno, "making a folder for a copy of " + live);
        fFolder = pattern;
        const std::string wal = live + "-wal";
        // At most 20 attempts with 50 ms after each, so about a second of waiting plus the
        // copying, before giving up with EBUSY. Each attempt starts by removing the previous
        // copies: a WAL left from an earlier attempt would otherwise be paired with a newer
        // database.
        for (int attempt = 0; attempt < 20; attempt++) {
            unlink(Database().c_str());
            unlink((Database() + "-wal").c_str());
            // Both identities must be taken before either copy starts, or a change in between
            // would go unnoticed.
            const Identity database = IdentityOf(live), log = IdentityOf(wal);
            if (!database.exists)
                return SystemFailure(ENOENT, "reading the Firefox bookmark database " + live);
            int error = CopyFile(live, Database());
            if (error != 0)
                return SystemFailure(error, "copying the Firefox bookmark database " + live);
            // A missing or empty WAL holds no pages, so the database is copied alone. ENOENT from
            // the copy is let through because the WAL may vanish after the stat; the comparison
            // below then fails and the pair is copied again.
            if (log.exists && log.size > 0) {
                error = CopyFile(wal, Database() + "-wal");
                if (error != 0 && error != ENOENT)
                    return SystemFailure(
                        error, "copying the Firefox bookmark database's log " + wal);
            }
            if (IdentityOf(live) == database && IdentityOf(wal) == log)
                return {};
            usleep(50000);
        }
        return SystemFailure(
            EBUSY, "copying the Firefox bookmark database " + live + ", which kept changing");
    }

    std::string Database() const { return fFolder + "/places.sqlite"; }

private:
    std::string fFolder;
};

}  // namespace

FirefoxStatus WithPlacesCopy(
    const std::string& placesPath, const std::function<FirefoxStatus(SqliteDatabase&)>& use)
{
    // Declared before the database on purpose: locals are destroyed in reverse, so the connection
    // closes before the folder is removed.
    Snapshot snapshot;
    FirefoxStatus status = snapshot.Take(placesPath);
    if (!status.Ok())
        return status;
    SqliteDatabase database;
    // Writable, since SQLite may have to create the copy's -shm file to read its WAL, and because
    // `use` may write.
    status = database.Open(snapshot.Database(), SQLITE_OPEN_READWRITE);
    if (status.Ok())
        status = use(database);
    // Messages name the file the user chose, not the copy.
    if (!status.Ok()) {
        const std::string copy = snapshot.Database();
        for (size_t at; (at = status.message.find(copy)) != std::string::npos;)
            status.message.replace(at, copy.size(), placesPath);
    }
    return status;
}

FirefoxStatus ReadFirefoxPlaces(const std::string& placesPath, FirefoxTree* tree)
{
    return WithPlacesCopy(placesPath,
        [tree](SqliteDatabase& database) { return ReadPlacesDatabase(database, tree); });
}

// Reads an open database (a copy, or the store a merge holds in its transaction).
FirefoxStatus ReadPlacesDatabase(SqliteDatabase& database, FirefoxTree* tree)
{
    // Comes first, as the query below relies on tables and columns of the known schemas.
    FirefoxStatus status = CheckPlacesSchema(database);
    if (!status.Ok())
        return status;

    // Built aside and moved into *tree only at the very end, so any failure leaves the caller's
    // tree as it was.
    FirefoxTree result;
    // A made-up node that becomes the tree's root. It has no row, so the first row lands at index
    // 1 and the parent id of nodes[i] is parents[i - 1]; the two lists must grow together.
    result.nodes.emplace_back();
    std::unordered_map<int64, uint32> byId;
    std::unordered_map<int64, std::vector<uint32>> byPlace;  // a URL's bookmarks
    int64 tagsRoot = -1;
    int64 rootId = -1;

    // Parents before children is not the rows' order, so children are linked
    // to their parents once every row is in.
    SqliteStatement rows(database,
        "SELECT b.id, b.parent, b.type, b.title, b.dateAdded, b.lastModified, b.guid, b.fk, p.url, "
        "p.last_visit_date FROM moz_bookmarks b LEFT JOIN moz_places p ON p.id = b.fk "
        "ORDER BY b.parent, b.position, b.id");
    std::vector<int64> parents;
    int result_code;
    while ((result_code = rows.Step()) == SQLITE_ROW) {
        FirefoxNode node;
        node.id = rows.Integer(0);
        const int64 type = rows.Integer(2);
        node.kind = type == 1 ? FirefoxNode::kBookmark
            : type == 3       ? FirefoxNode::kSeparator
                              : FirefoxNode::kFolder;
        node.title = rows.Text(3);
        node.dateAdded = rows.Integer(4);
        node.lastModified = rows.Integer(5);
        node.guid = rows.Text(6);
        if (node.kind == FirefoxNode::kBookmark) {
            node.url = rows.Text(8);
            node.lastVisit = rows.Integer(9);
            // Several bookmarks can share one URL, so a place id leads to a list. Tags and
            // keywords are stored per place and reach the bookmarks through it.
            if (!rows.IsNull(7))
                byPlace[rows.Integer(7)].push_back(static_cast<uint32>(result.nodes.size()));
        }
        if (node.guid == "root________")
            rootId = node.id;
        if (node.guid == kTagsGuid)
            tagsRoot = node.id;
        byId.emplace(node.id, static_cast<uint32>(result.nodes.size()));
        parents.push_back(rows.Integer(1));
        result.nodes.push_back(std::move(node));
    }
    // Step gives the prepare error when the statement never compiled, so a broken query ends up
    // here as well as a failed read.
    if (result_code != SQLITE_DONE)
        return database.Failure(rows.Prepared() != SQLITE_OK ? rows.Prepared() : result_code,
            "reading the bookmarks of");
    if (rootId < 0)
        return database.Failure(SQLITE_CORRUPT, "finding the root folder in");

    // Children in row order, which is their parent's position order. Each row
    // names one parent, so a loop could only pass through the root: the root
    // is never made a child, whatever a damaged row says. An item whose parent
    // is gone goes into the other bookmarks, as Firefox's own repair puts it.
    const uint32 rootIndex = byId[rootId];
    std::vector<uint32> orphans;
    for (size_t index = 1; index < result.nodes.size(); index++) {
        if (index == rootIndex)
            continue;
        auto parent = byId.find(parents[index - 1]);
        // A row that names itself as parent is treated like one whose parent is missing; linked to
        // itself, it would keep FirefoxEntriesOf from ever finishing once reached.
        if (parent == byId.end() || parent->second == index)
            orphans.push_back(static_cast<uint32>(index));
        else
            result.nodes[parent->second].children.push_back(static_cast<uint32>(index));
    }

    // The top folders, in the order and under the titles of Firefox's export.
    uint32 unfiled = 0;
    // The outer loop runs over the known GUIDs, so the top folders come out in that order whatever
    // their positions in the database. Other children of the database's root, such as the tags
    // folder, match no GUID; they stay in `nodes` but aren't linked here.
    for (int which = 0; which < 4; which++) {
        for (uint32 child : result.nodes[rootIndex].children) {
            FirefoxNode& top = result.nodes[child];
            if (top.guid != kRootGuids[which])
                continue;
            if (which == kUnfiledRoot) {
                unfiled = child;
                top.children.insert(top.children.end(), orphans.begin(), orphans.end());
            }
            // Leaves an empty mobile folder out of the tree; the other three are kept even when
            // empty.
            if (which == kMobileRoot && top.children.empty())
                break;
            top.title = kRootTitles[which];
            result.nodes[0].children.push_back(child);
            break;
        }
    }
    // Index 0 is the made-up root and never a child, so 0 can stand for "no such folder". The
    // orphans then go straight to the top level instead of being lost.
    if (unfiled == 0)
        result.nodes[0].children.insert(
            result.nodes[0].children.end(), orphans.begin(), orphans.end());

    // A tag is a folder under the tags root; its children name the URLs it tags.
    if (tagsRoot >= 0) {
        // Tag names are gathered per place first, in the order of the tag folders, then copied to
        // each bookmark of that place. Two bookmarks of one URL therefore get the same tags.
        std::unordered_map<int64, std::vector<std::string>> tagsOfPlace;
        SqliteStatement tags(database,
            "SELECT b.fk, t.title FROM moz_bookmarks t JOIN moz_bookmarks b ON b.parent = t.id "
            "WHERE t.parent = ? AND b.fk IS NOT NULL ORDER BY t.position, t.id");
        tags.Bind(1, tagsRoot);
        while ((result_code = tags.Step()) == SQLITE_ROW)
            tagsOfPlace[tags.Integer(0)].push_back(tags.Text(1));
        if (result_code != SQLITE_DONE)
            return database.Failure(result_code, "reading the tags of");
        for (auto& [place, names] : tagsOfPlace) {
            auto bookmarks = byPlace.find(place);
            if (bookmarks == byPlace.end())
                continue;
            for (uint32 index : bookmarks->second)
                result.nodes[index].tags = names;
        }
    }

    if (database.HasTable("moz_keywords")) {
        // Each keyword overwrites the one before, so descending order lets the lowest id win: for
        // a place with keywords of ids 9 and 4, 9 is written first and 4 stays.
        SqliteStatement keywords(
            database, "SELECT place_id, keyword FROM moz_keywords ORDER BY id DESC");
        while ((result_code = keywords.Step()) == SQLITE_ROW) {
            auto bookmarks = byPlace.find(keywords.Integer(0));
            if (bookmarks == byPlace.end())
                continue;
            for (uint32 index : bookmarks->second)
                result.nodes[index].keyword = keywords.Text(1);
        }
        if (result_code != SQLITE_DONE)
            return database.Failure(result_code, "reading the keywords of");
    }

    if (database.HasTable("moz_items_annos") && database.HasTable("moz_anno_attributes")) {
        // Descriptions belong to an item, not to a URL, so they are looked up by bookmark id and
        // can land on a folder too.
        SqliteStatement descriptions(database,
            "SELECT a.item_id, a.content FROM moz_items_annos a JOIN moz_anno_attributes n "
            "ON n.id = a.anno_attribute_id WHERE n.name = 'bookmarkProperties/description'");
        while ((result_code = descriptions.Step()) == SQLITE_ROW) {
            auto node = byId.find(descriptions.Integer(0));
            if (node != byId.end())
                result.nodes[node->second].description = descriptions.Text(1);
        }
        if (result_code != SQLITE_DONE)
            return database.Failure(result_code, "reading the descriptions of");
    }

    *tree = std::move(result);
    return {};
}

std::vector<FirefoxEntry> FirefoxEntriesOf(const FirefoxTree& tree)
{
    std::vector<FirefoxEntry> entries;
    if (tree.nodes.empty())
        return entries;
    // Whole seconds, rounded down: 1700000000999999 gives "1700000000". Zero and negative dates
    // give a blank, the sign for unknown.
    auto seconds = [](int64 microseconds) {
        return microseconds > 0 ? std::to_string(microseconds / 1000000) : std::string();
    };
    // Pre-order without recursion: a stack of (node, level), children pushed last first.
    std::vector<std::pair<uint32, uint32>> pending;
    // The made-up root gets no entry of its own; its children start at level 0. With top folders A
    // and B and a child A1 in A, B and A are pushed, A is taken and A1 pushed, then A1 comes out
    // before B.
    const auto& top = tree.nodes[0].children;
    for (auto child = top.rbegin(); child != top.rend(); ++child)
        pending.emplace_back(*child, 0);
    while (!pending.empty()) {
        const auto [index, level] = pending.back();
        pending.pop_back();
        const FirefoxNode& node = tree.nodes[index];
        if (node.kind == FirefoxNode::kSeparator)
            continue;
        FirefoxEntry entry;
        entry.isDir = node.kind == FirefoxNode::kFolder;
        entry.level = level;
        entry.title = node.title;
        entry.url = node.url;
        entry.description = node.description;
        entry.addDate = seconds(node.dateAdded);
        entry.lastModified = seconds(node.lastModified);
        entry.lastVisit = seconds(node.lastVisit);
        entry.keyword = node.keyword;
        // Only folders at level 0 get a mark, found by GUID rather than by title; everything else
        // keeps BrowserRoot::None.
        for (int which = 0; level == 0 && entry.isDir && which < 4; which++) {
            if (node.guid == kRootGuids[which])
                entry.root = kRootKinds[which];
        }
        entries.push_back(std::move(entry));
        for (auto child = node.children.rbegin(); child != node.children.rend(); ++child)
            pending.emplace_back(*child, level + 1);
    }
    return entries;
}
