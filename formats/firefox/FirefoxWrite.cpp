// Merging entries into places.sqlite. Firefox keeps much of the store true in
// its own connection (SQL functions and temporary triggers that no other
// connection has), so this code does their work itself: the URL's hash,
// reversed host and origin, the counts of what refers to a URL, dense
// positions, fresh GUIDs and the sync counters.

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

#include <Errors.h>

#include "FileStore.h"
#include "FirefoxPlaces.h"
#include "FirefoxSqlite.h"
#include "FirefoxUrls.h"

namespace {

constexpr const char* kRootGuids[]
    = { "menu________", "toolbar_____", "unfiled_____", "mobile______" };
constexpr const char* kRootTitles[]
    = { "Bookmarks Menu", "Bookmarks Toolbar", "Other Bookmarks", "Mobile Bookmarks" };
// The root each mark goes into, by the index of kRootGuids; -1 for none.
int RootIndexOf(BrowserRoot root)
{
    switch (root) {
    case BrowserRoot::Menu:
        return 0;
    case BrowserRoot::Toolbar:
        return 1;
    case BrowserRoot::Other:
        return 2;
    case BrowserRoot::Mobile:
        return 3;
    default:
        return -1;
    }
}
constexpr int64 kTypeBookmark = 1;
constexpr int64 kTypeFolder = 2;
// Firefox's SYNC_STATUS.NEW: an item made here that Sync has not yet seen.
constexpr int64 kSyncStatusNew = 1;

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

int64 NowMicroseconds()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Seconds since 1970 as decimal text, in microseconds; `fallback` when blank or not a number.
int64 Microseconds(const std::string& seconds, int64 fallback)
{
    if (seconds.empty() || seconds.size() > 12
        || seconds.find_first_not_of("0123456789") != std::string::npos)
        return fallback;
    return std::stoll(seconds) * 1000000;
}

std::string LowerAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Firefox's GUIDs: nine random bytes in URL-safe base64, twelve characters.
class GuidMaker {
public:
    GuidMaker() : fRandom(std::random_device {}()) { }
    std::string Make()
    {
        static const char kAlphabet[]
            = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
        std::string guid(12, ' ');
        uint64 bits = fRandom();
        for (int i = 0; i < 12; i++) {
            if (i == 10)
                bits = fRandom();
            guid[static_cast<size_t>(i)] = kAlphabet[bits & 63];
            bits >>= 6;
        }
        return guid;
    }

private:
    std::mt19937_64 fRandom;
};

// New places go in this many to a statement: one statement opens and closes
// the table's eight indexes once for all of its rows. A failure rolls the whole
// transaction back, as the merge would anyway, so SQLite keeps no statement
// journal of the pages each statement changes.
constexpr size_t kPlacesPerInsert = 64;

std::string AddPlacesSql(size_t rows)
{
    std::string sql
        = "INSERT OR ROLLBACK INTO moz_places (id, url, rev_host, hidden, typed, frecency, guid, "
          "foreign_count, url_hash, origin_id, recalc_frecency, recalc_alt_frecency) "
          "VALUES ";
    for (size_t row = 0; row < rows; row++)
        sql += row == 0 ? "(?, ?, ?, 0, 0, ?, ?, ?, ?, ?, 1, 1)"
                        : ", (?, ?, ?, 0, 0, ?, ?, ?, ?, ?, 1, 1)";
    return sql;
}

// New bookmarks and folders go in the same way, with the ids SQLite would give them.
constexpr size_t kItemsPerInsert = 64;

std::string AddItemsSql(size_t rows)
{
    std::string sql
        = "INSERT OR ROLLBACK INTO moz_bookmarks (id, type, fk, parent, position, title, "
          "dateAdded, lastModified, guid, syncStatus, syncChangeCounter) VALUES ";
    for (size_t row = 0; row < rows; row++)
        sql += row == 0 ? "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"
                        : ", (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)";
    return sql;
}

class Merger {
public:
    explicit Merger(SqliteDatabase& database)
        : fDatabase(database)
        , fChildren(database,
              "SELECT b.type, b.title, p.url, b.id, b.position FROM moz_bookmarks b "
              "LEFT JOIN moz_places p ON p.id = b.fk WHERE b.parent = ? ORDER BY b.position, b.id")
        , fFindPlace(database, "SELECT id FROM moz_places WHERE url_hash = ? AND url = ?")
        , fAddPlaces(database, AddPlacesSql(kPlacesPerInsert).c_str())
        , fAddOrigin(database,
              "INSERT OR IGNORE INTO moz_origins (prefix, host, frecency, recalc_frecency, "
              "recalc_alt_frecency) "
              "VALUES (?, ?, -1, 1, 1)")
        , fFindOrigin(database, "SELECT id FROM moz_origins WHERE prefix = ? AND host = ?")
        , fAddItems(database, AddItemsSql(kItemsPerInsert).c_str())
        , fFindKeyword(database,
              "SELECT count(*), coalesce(max(keyword = ?1 AND place_id = ?2), 0) FROM moz_keywords "
              "WHERE keyword = ?1 OR place_id = ?2")
        , fAddKeyword(database, "INSERT INTO moz_keywords (keyword, place_id) VALUES (?, ?)")
        , fCountPlace(database,
              "UPDATE moz_places SET foreign_count = foreign_count + ?, recalc_frecency = 1, "
              "recalc_alt_frecency = 1 WHERE id = ?")
        , fTouchFolder(database,
              "UPDATE moz_bookmarks SET lastModified = MAX(lastModified, ?), "
              "syncChangeCounter = syncChangeCounter + ? WHERE id = ?")
        , fNow(NowMicroseconds())
    {
    }

    FirefoxStatus Run(const std::vector<FirefoxEntry>& entries, FirefoxMergeCounts* counts)
    {
        for (const SqliteStatement* statement :
            { &fChildren, &fFindPlace, &fAddPlaces, &fAddOrigin, &fFindOrigin, &fAddItems,
                &fFindKeyword, &fAddKeyword, &fCountPlace, &fTouchFolder }) {
            if (statement->Prepared() != SQLITE_OK)
                return fDatabase.Failure(statement->Prepared(), "preparing to write");
        }
        int64 roots[4];
        for (int which = 0; which < 4; which++) {
            SqliteStatement find(fDatabase, "SELECT id FROM moz_bookmarks WHERE guid = ?");
            find.Bind(1, std::string_view(kRootGuids[which]));
            if (find.Step() != SQLITE_ROW)
                return fDatabase.Failure(
                    SQLITE_CORRUPT, std::string("finding the folder ") + kRootGuids[which] + " in");
            roots[which] = find.Integer(0);
        }

        fEntryCount = entries.size();
        // open[level]: the folder that entries of that level go into; 0 for the top,
        // whose entries go into the menu unless they are a top folder themselves.
        std::vector<int64> open { 0 };
        auto isRoot = [&roots](int64 id) { return std::find(roots, roots + 4, id) != roots + 4; };
        counts->there.assign(entries.size(), false);
        for (size_t index = 0; index < entries.size(); index++) {
            const FirefoxEntry& entry = entries[index];
            const size_t thereBefore = counts->foldersMerged + counts->bookmarksThere;
            // Told once the entry is placed, whichever way the loop goes on.
            struct Told {
                FirefoxMergeCounts* counts;
                size_t before;
                size_t index;
                ~Told()
                {
                    counts->there[index] = counts->foldersMerged + counts->bookmarksThere > before;
                }
            } told { counts, thereBefore, index };
            open.resize(std::min<size_t>(entry.level, open.size() - 1) + 1);
            int64 parent = open.back();
            // A browser's top folder is Firefox's like; one kept inside a top
            // folder (the menu in Chromium's other bookmarks) goes back too.
            int which = -1;
            if (entry.isDir && (parent == 0 || isRoot(parent)))
                which = RootIndexOf(entry.root);
            for (int k = 0; which < 0 && parent == 0 && entry.isDir && k < 4; k++) {
                if (entry.title == kRootTitles[k])
                    which = k;
            }
            if (which >= 0) {
                counts->foldersMerged++;
                open.push_back(roots[which]);
                continue;
            }
            if (parent == 0)
                parent = roots[0];
            FirefoxStatus status;
            Folder* folder = Load(parent, &status);
            if (folder == nullptr)
                return status;
            if (entry.isDir) {
                const int64 id = PlaceFolder(parent, *folder, entry, counts, &status);
                if (id == 0)
                    return status;
                open.push_back(id);
            } else if (!PlaceBookmark(parent, *folder, entry, counts, &status)) {
                return status;
            }
        }
        return Finish();
    }

private:
    struct Folder {
        int64 nextPosition = 0;
        std::unordered_map<std::string, int64> subfolders;  // by title: the first in position order
        std::unordered_map<std::string, uint32>
            unusedBookmarks;  // by title and URL: how many are not yet matched
        int64 added = 0;
        int64 newestChild = 0;
    };

    static std::string BookmarkKey(const std::string& title, const std::string& url)
    {
        std::string key;
        key.reserve(title.size() + url.size() + 1);
        key.append(title).push_back('\0');
        key.append(url);
        return key;
    }

    // A folder's children, read once when an entry first goes into it.
    Folder* Load(int64 id, FirefoxStatus* status)
    {
        auto found = fFolders.find(id);
        if (found != fFolders.end())
            return &found->second;
        Folder folder;
        fChildren.Reset();
        fChildren.Bind(1, id);
        int result;
        int64 count = 0;
        while ((result = fChildren.Step()) == SQLITE_ROW) {
            count++;
            folder.nextPosition = std::max(folder.nextPosition, fChildren.Integer(4) + 1);
            const int64 type = fChildren.Integer(0);
            if (type == kTypeFolder)
                folder.subfolders.emplace(fChildren.Text(1), fChildren.Integer(3));
            else if (type == kTypeBookmark)
                folder.unusedBookmarks[BookmarkKey(fChildren.Text(1), fChildren.Text(2))]++;
        }
        if (result != SQLITE_DONE) {
            *status = fDatabase.Failure(result, "reading a folder of");
            return nullptr;
        }
        folder.nextPosition = std::max(folder.nextPosition, count);
        return &fFolders.emplace(id, std::move(folder)).first->second;
    }

    int64 PlaceFolder(int64 parent, Folder& folder, const FirefoxEntry& entry,
        FirefoxMergeCounts* counts, FirefoxStatus* status)
    {
        auto same = folder.subfolders.find(entry.title);
        if (same != folder.subfolders.end()) {
            counts->foldersMerged++;
            return same->second;
        }
        const int64 id = AddItem(kTypeFolder, 0, parent, folder, entry, status);
        if (id == 0)
            return 0;
        folder.subfolders.emplace(entry.title, id);
        fFolders.emplace(id, Folder {});
        counts->foldersAdded++;
        return id;
    }

    bool PlaceBookmark(int64 parent, Folder& folder, const FirefoxEntry& entry,
        FirefoxMergeCounts* counts, FirefoxStatus* status)
    {
        const std::string url = FirefoxStoredUrl(entry.url);
        auto same = folder.unusedBookmarks.find(BookmarkKey(entry.title, url));
        if (same != folder.unusedBookmarks.end() && same->second > 0) {
            same->second--;
            counts->bookmarksThere++;
            return true;
        }
        const int64 place = Place(url, status);
        if (place == 0)
            return false;
        if (AddItem(kTypeBookmark, place, parent, folder, entry, status) == 0)
            return false;
        Refer(place);
        if (!entry.keyword.empty() && !AddKeyword(LowerAscii(entry.keyword), place, counts, status))
            return false;
        if (!entry.description.empty())
            counts->descriptionsNotKept++;
        counts->bookmarksAdded++;
        return true;
    }

    // The new item's id; its row is written with the next ones, as a batch is full.
    int64 AddItem(int64 type, int64 place, int64 parent, Folder& folder, const FirefoxEntry& entry,
        FirefoxStatus* status)
    {
        if (fNextItem == 0)
            fNextItem = fDatabase.Integer("SELECT max(id) FROM moz_bookmarks", 0) + 1;
        const int64 added = Microseconds(entry.addDate, fNow);
        const int64 modified = std::max(added, Microseconds(entry.lastModified, added));
        fNewItems.push_back(
            { fNextItem, type, place, parent, folder.nextPosition, &entry.title, added, modified });
        if (fNewItems.size() == kItemsPerInsert) {
            *status = FlushItems(fAddItems);
            if (!status->Ok())
                return 0;
        }
        folder.nextPosition++;
        folder.added++;
        folder.newestChild = std::max(folder.newestChild, added);
        return fNextItem++;
    }

    // The items waiting, in one statement of as many rows.
    FirefoxStatus FlushItems(SqliteStatement& insert)
    {
        insert.Reset();
        for (size_t row = 0; row < fNewItems.size(); row++) {
            const NewItem& item = fNewItems[row];
            const int at = static_cast<int>(row * 10);
            insert.Bind(at + 1, item.id).Bind(at + 2, item.type);
            if (item.place != 0)
                insert.Bind(at + 3, item.place);
            else
                insert.BindNull(at + 3);
            insert.Bind(at + 4, item.parent)
                .Bind(at + 5, item.position)
                .Bind(at + 6, std::string_view(*item.title));
            insert.Bind(at + 7, item.added)
                .Bind(at + 8, item.modified)
                .Bind(at + 9, std::string_view(fGuids.Make()))
                .Bind(at + 10, kSyncStatusNew);
        }
        const int result = insert.Step();
        const std::string first = *fNewItems.front().title;
        const size_t rows = fNewItems.size();
        fNewItems.clear();
        if (result != SQLITE_DONE)
            return fDatabase.Failure(result,
                "adding \"" + first + "\""
                    + (rows > 1 ? " and the " + std::to_string(rows - 1) + " after it" : "")
                    + " to");
        return {};
    }

    // The moz_places row of the URL. A new one gets its id now and goes in at
    // the end, once its count of what refers to it is known, so that no row
    // is written twice.
    int64 Place(const std::string& url, FirefoxStatus* status)
    {
        auto known = fPlaces.find(url);
        if (known != fPlaces.end())
            return known->second;
        const int64 hash = static_cast<int64>(FirefoxUrlHash(url));
        if (!fHashesLoaded) {
            const FirefoxStatus loaded = LoadHashes();
            if (!loaded.Ok()) {
                *status = loaded;
                return 0;
            }
        }
        // A URL whose hash no place had before the merge is surely new.
        const bool maybeThere = !fHashesKept || fHashes.count(hash) > 0;
        int result = SQLITE_DONE;
        if (maybeThere) {
            fFindPlace.Reset();
            fFindPlace.Bind(1, hash).Bind(2, std::string_view(url));
            result = fFindPlace.Step();
        }
        int64 id = 0;
        if (result == SQLITE_ROW) {
            id = fFindPlace.Integer(0);
        } else if (result == SQLITE_DONE) {
            if (fFirstNewPlace == 0)
                fFirstNewPlace = fNextPlace;
            id = fNextPlace++;
            fNewPlaces.push_back({ url, hash, 0 });
        } else {
            *status = fDatabase.Failure(result, "looking for the address " + url + " in");
            return 0;
        }
        fPlaces.emplace(url, id);
        return id;
    }

    // The URL hashes of the places there before the merge, read from their
    // index, when the entries are many beside them: a lookup per URL would
    // cost more than the read.
    FirefoxStatus LoadHashes()
    {
        fHashesLoaded = true;
        fNextPlace = fDatabase.Integer("SELECT max(id) FROM moz_places", 0) + 1;
        if (fNextPlace > 8 * static_cast<int64>(fEntryCount) + 64)
            return {};
        SqliteStatement hashes(fDatabase, "SELECT url_hash FROM moz_places");
        if (hashes.Prepared() != SQLITE_OK)
            return fDatabase.Failure(hashes.Prepared(), "preparing to write");
        int result;
        while ((result = hashes.Step()) == SQLITE_ROW)
            fHashes.insert(hashes.Integer(0));
        if (result != SQLITE_DONE)
            return fDatabase.Failure(result, "reading the addresses of");
        fHashesKept = true;
        return {};
    }

    void Refer(int64 place)
    {
        if (fFirstNewPlace != 0 && place >= fFirstNewPlace)
            fNewPlaces[static_cast<size_t>(place - fFirstNewPlace)].references++;
        else
            fPlaceReferences[place]++;
    }

    // New places as Firefox makes one for a new bookmark, from fNewPlaces[first]
    // on, as many as the statement has rows.
    FirefoxStatus AddPlaces(SqliteStatement& insert, size_t first, size_t rows)
    {
        insert.Reset();
        for (size_t row = 0; row < rows; row++) {
            const NewPlace& place = fNewPlaces[first + row];
            FirefoxStatus status;
            const int64 origin = Origin(place.url, &status);
            if (origin == 0)
                return status;
            const int at = static_cast<int>(row * 8);
            insert.Bind(at + 1, fFirstNewPlace + static_cast<int64>(first + row))
                .Bind(at + 2, std::string_view(place.url))
                .Bind(at + 3, std::string_view(FirefoxReversedHost(place.url)));
            insert.Bind(at + 4, int64(place.url.rfind("place:", 0) == 0 ? 0 : 1));
            insert.Bind(at + 5, std::string_view(fGuids.Make())).Bind(at + 6, place.references);
            insert.Bind(at + 7, place.hash).Bind(at + 8, origin);
        }
        const int result = insert.Step();
        if (result != SQLITE_DONE)
            return fDatabase.Failure(result,
                "adding the address " + fNewPlaces[first].url
                    + (rows > 1 ? " and the " + std::to_string(rows - 1) + " after it" : "")
                    + " to");
        return {};
    }

    int64 Origin(const std::string& url, FirefoxStatus* status)
    {
        const FirefoxOrigin origin = FirefoxOriginOf(url);
        const std::string key = origin.prefix + '\0' + origin.host;
        auto known = fOrigins.find(key);
        if (known != fOrigins.end())
            return known->second;
        fAddOrigin.Reset();
        fAddOrigin.Bind(1, std::string_view(origin.prefix)).Bind(2, std::string_view(origin.host));
        int result = fAddOrigin.Step();
        if (result == SQLITE_DONE) {
            fFindOrigin.Reset();
            fFindOrigin.Bind(1, std::string_view(origin.prefix))
                .Bind(2, std::string_view(origin.host));
            result = fFindOrigin.Step();
        }
        if (result != SQLITE_ROW) {
            *status = fDatabase.Failure(result, "adding the origin of " + url + " to");
            return 0;
        }
        return fOrigins.emplace(key, fFindOrigin.Integer(0)).first->second;
    }

    // A keyword belongs to one URL and a URL has one keyword: one already
    // given, to this URL or to another, stays as it is.
    bool AddKeyword(
        const std::string& keyword, int64 place, FirefoxMergeCounts* counts, FirefoxStatus* status)
    {
        fFindKeyword.Reset();
        fFindKeyword.Bind(1, std::string_view(keyword)).Bind(2, place);
        int result = fFindKeyword.Step();
        if (result == SQLITE_ROW && fFindKeyword.Integer(0) == 0) {
            fAddKeyword.Reset();
            fAddKeyword.Bind(1, std::string_view(keyword)).Bind(2, place);
            result = fAddKeyword.Step();
            if (result == SQLITE_DONE)
                Refer(place);
        } else if (result == SQLITE_ROW && fFindKeyword.Integer(1) == 0) {
            counts->keywordsNotKept++;
        }
        if (result != SQLITE_ROW && result != SQLITE_DONE) {
            *status = fDatabase.Failure(result, "adding the keyword " + keyword + " to");
            return false;
        }
        return true;
    }

    // What Firefox's triggers do as each row goes in, done once per row at the end.
    FirefoxStatus Finish()
    {
        if (!fNewItems.empty()) {
            SqliteStatement last(fDatabase, AddItemsSql(fNewItems.size()).c_str());
            if (last.Prepared() != SQLITE_OK)
                return fDatabase.Failure(last.Prepared(), "preparing to write");
            const FirefoxStatus status = FlushItems(last);
            if (!status.Ok())
                return status;
        }
        const size_t whole = fNewPlaces.size() - fNewPlaces.size() % kPlacesPerInsert;
        for (size_t first = 0; first < whole; first += kPlacesPerInsert) {
            const FirefoxStatus status = AddPlaces(fAddPlaces, first, kPlacesPerInsert);
            if (!status.Ok())
                return status;
        }
        if (whole < fNewPlaces.size()) {
            const size_t rest = fNewPlaces.size() - whole;
            SqliteStatement last(fDatabase, AddPlacesSql(rest).c_str());
            if (last.Prepared() != SQLITE_OK)
                return fDatabase.Failure(last.Prepared(), "preparing to write");
            const FirefoxStatus status = AddPlaces(last, whole, rest);
            if (!status.Ok())
                return status;
        }
        for (const auto& [place, references] : fPlaceReferences) {
            fCountPlace.Reset();
            fCountPlace.Bind(1, references).Bind(2, place);
            const int result = fCountPlace.Step();
            if (result != SQLITE_DONE)
                return fDatabase.Failure(result, "counting the bookmarks of an address in");
        }
        for (const auto& [id, folder] : fFolders) {
            if (folder.added == 0)
                continue;
            fTouchFolder.Reset();
            fTouchFolder.Bind(1, folder.newestChild).Bind(2, folder.added).Bind(3, id);
            const int result = fTouchFolder.Step();
            if (result != SQLITE_DONE)
                return fDatabase.Failure(result, "updating a folder of");
        }
        return {};
    }

    SqliteDatabase& fDatabase;
    SqliteStatement fChildren, fFindPlace, fAddPlaces, fAddOrigin, fFindOrigin, fAddItems,
        fFindKeyword, fAddKeyword, fCountPlace, fTouchFolder;
    const int64 fNow;
    GuidMaker fGuids;
    std::unordered_map<int64, Folder> fFolders;
    std::unordered_map<std::string, int64> fPlaces;
    std::unordered_map<std::string, int64> fOrigins;
    std::unordered_map<int64, int64> fPlaceReferences;  // of places that were there
    struct NewPlace {
        std::string url;
        int64 hash;
        int64 references;
    };
    std::vector<NewPlace> fNewPlaces;  // ids from fFirstNewPlace on
    int64 fFirstNewPlace = 0;
    int64 fNextPlace = 0;
    struct NewItem {
        int64 id, type, place, parent, position;
        const std::string* title;
        int64 added, modified;
    };
    std::vector<NewItem> fNewItems;  // not yet written
    int64 fNextItem = 0;
    size_t fEntryCount = 0;
    bool fHashesLoaded = false;
    bool fHashesKept = false;
    std::unordered_set<int64> fHashes;
};

FirefoxStatus Refusal(status_t code, std::string message)
{
    FirefoxStatus status;
    status.code = code;
    status.message = std::move(message);
    return status;
}

// The database as it is before the merge, beside it, replaced in one step.
FirefoxStatus WriteBackup(SqliteDatabase& source)
{
    const std::string backup = source.Path() + ".gleanfold-backup";
    const std::string temporary = backup + ".tmp";
    unlink(temporary.c_str());
    unlink((temporary + "-journal").c_str());
    FirefoxStatus status;
    {
        SqliteDatabase copy;
        status = copy.Open(temporary, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (status.Ok()) {
            sqlite3_backup* job
                = sqlite3_backup_init(copy.Handle(), "main", source.Handle(), "main");
            if (job == nullptr) {
                status = copy.Failure(sqlite3_errcode(copy.Handle()), "making a backup copy at");
            } else {
                const int stepped = sqlite3_backup_step(job, -1);
                const int finished = sqlite3_backup_finish(job);
                if (stepped != SQLITE_DONE || finished != SQLITE_OK)
                    status = copy.Failure(
                        stepped != SQLITE_DONE ? stepped : finished, "making a backup copy at");
            }
        }
    }
    if (status.Ok() && rename(temporary.c_str(), backup.c_str()) != 0) {
        const int error = errno;
        status = Refusal(
            error, "Error replacing the backup " + backup + ": " + std::strerror(error) + ".");
    }
    if (!status.Ok())
        unlink(temporary.c_str());
    return status;
}

// Everything stays as it was when the merge stops: the transaction is rolled back.
FirefoxStatus Abandon(SqliteDatabase& database, FirefoxStatus status)
{
    sqlite3_exec(database.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    status.message += " Nothing was written.";
    return status;
}

}  // namespace

bool FirefoxRunsOnProfile(const std::string& profileFolder)
{
    // A running Firefox holds a POSIX write lock on .parentlock, which the
    // system drops when the process ends however it ends; the "lock" symlink
    // beside it outlives a killed Firefox and even a clean quit here.
    const int fd = open((profileFolder + "/.parentlock").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock lock { };
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool held = fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    close(fd);
    return held;
}

FirefoxStatus MergeIntoFirefoxPlaces(const std::string& placesPath,
    const std::vector<FirefoxEntry>& entries, FirefoxMergeCounts* counts)
{
    FirefoxMergeCounts ignored;
    if (counts == nullptr)
        counts = &ignored;
    *counts = {};
    const std::string profile = FolderOf(placesPath);
    if (FirefoxRunsOnProfile(profile)) {
        return Refusal(B_BUSY,
            "Firefox is running on the profile " + profile
                + ". Quit Firefox first, then try again; nothing was written.");
    }
    // Two exports into one profile take turns: the second waits here, then
    // merges into what the first wrote.
    const FileStoreLock lock(placesPath);
    if (lock.InitCheck() != B_OK) {
        return Refusal(lock.InitCheck(),
            "An error occoured exporting " + placesPath + ":\n" + strerror(lock.InitCheck()));
    }

    SqliteDatabase database;
    FirefoxStatus status = database.Open(placesPath, SQLITE_OPEN_READWRITE);
    if (!status.Ok())
        return Abandon(database, status);
    // Taken before the first read: the WAL's index then lives in this
    // process's memory, not in a -shm file beside the store (which a full
    // disk would leave half made), and no other program opens the store
    // until the merge is done.
    if (status.Ok())
        status = database.Execute("PRAGMA locking_mode = EXCLUSIVE");
    // A transaction of 100,000 bookmarks touches more pages than the default
    // cache holds; spilled to the WAL before the commit, they would be written twice.
    if (status.Ok())
        status = database.Execute("PRAGMA cache_size = -262144");
    // A read transaction first: the schema check, the damage check and the
    // backup all see the database that the merge then changes.
    if (status.Ok())
        status = database.Execute("BEGIN");
    if (status.Ok()) {
        SqliteStatement first(database, "SELECT count(*) FROM sqlite_master");
        const int result = first.Step();
        if (result != SQLITE_ROW)
            status = database.Failure(result, "opening");
    }
    if (status.Ok())
        status = CheckPlacesSchema(database);
    if (status.Ok()) {
        SqliteStatement check(database, "PRAGMA quick_check");
        const int result = check.Step();
        if (result != SQLITE_ROW)
            status = database.Failure(result, "checking");
        else if (check.Text(0) != "ok")
            status = Refusal(B_BAD_VALUE,
                "The Firefox bookmark database " + placesPath + " is damaged: " + check.Text(0)
                    + ".");
    }
    if (status.Ok())
        status = WriteBackup(database);
    if (status.Ok()) {
        Merger merger(database);
        status = merger.Run(entries, counts);
    }
    if (status.Ok())
        status = database.Execute("COMMIT");
    if (!status.Ok()) {
        if (status.code == B_BUSY)
            status.message += " Another program (a Firefox?) has the database open.";
        *counts = {};
        return Abandon(database, status);
    }
    // The WAL is folded into the database, so the file alone is the whole store.
    sqlite3_wal_checkpoint_v2(
        database.Handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    return {};
}

FirefoxStatus LookIntoFirefoxPlaces(const std::string& placesPath,
    const std::vector<FirefoxEntry>& entries, FirefoxMergeCounts* counts)
{
    *counts = {};
    const FirefoxStatus status = WithPlacesCopy(placesPath, [&](SqliteDatabase& database) {
        FirefoxStatus done = database.Execute("PRAGMA cache_size = -262144");
        if (done.Ok())
            done = database.Execute("BEGIN");
        if (done.Ok())
            done = CheckPlacesSchema(database);
        if (done.Ok()) {
            Merger merger(database);
            done = merger.Run(entries, counts);
        }
        // The copy is thrown away; nothing of the merge needs to reach its file.
        sqlite3_exec(database.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        return done;
    });
    if (!status.Ok())
        *counts = {};
    return status;
}
