// Merging into places.sqlite, on empty stores of Firefox ESR 153's schema (and
// ESR 140's where the schemas could make a difference): the
// merge rules, the work of Firefox's triggers, and the faults that must leave
// the store as it was.

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <Errors.h>
#include <firefox/FirefoxPlaces.h>

#include "FirefoxTestKit.h"

namespace {

namespace fs = std::filesystem;
using namespace gftest;

FirefoxEntry Folder(uint32 level, const std::string& title)
{
    FirefoxEntry entry;
    entry.isDir = true;
    entry.level = level;
    entry.title = title;
    return entry;
}

// The date is fixed, in seconds since 1970 as text, so that a test can expect the same string back
// after a read. No modification date is set; a test that needs one sets it on the returned entry.
FirefoxEntry Mark(
    uint32 level, const std::string& title, const std::string& url, const std::string& keyword = "")
{
    FirefoxEntry entry;
    entry.level = level;
    entry.title = title;
    entry.url = url;
    entry.addDate = "1700000000";
    entry.keyword = keyword;
    return entry;
}

// Reads the store anew from its file, so the outline shows what was stored and not what a merge
// reported. A failed read marks the test as failed but does not stop it, since a function that
// returns a value cannot use ASSERT.
std::vector<std::string> OutlineOf(const std::string& places)
{
    FirefoxTree tree;
    const FirefoxStatus status = ReadFirefoxPlaces(places, &tree);
    EXPECT_TRUE(status.Ok()) << status.message;
    return Outline(tree, { false, false });
}

// Changes the store behind the codec's back, through a connection of its own that is closed again
// before the codec opens the file. The SQL may hold several statements; SQLite runs them in order
// and stops at the first that fails. It returns void because ASSERT needs that.
void Exec(const std::string& places, const std::string& sql)
{
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(places.c_str(), &database), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(database, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(database);
    sqlite3_close(database);
}

// `first` goes into an empty store and `second` into the result. `addedBySecond` counts bookmarks
// alone: a new folder Inner with C in it, and B beside it, give 2 and not 3. `name` becomes both a
// folder name and part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct MergeCase {
    const char* name;
    std::vector<FirefoxEntry> first, second;
    size_t addedBySecond;
    std::vector<std::string> outline;
};

const std::vector<MergeCase>& MergeCases()
{
    static const std::vector<MergeCase> cases = {
        { "TheSameTreeTwiceAddsNothing",
            { Folder(0, "F"), Mark(1, "B", "https://b.example/"),
                Mark(0, "Top", "https://t.example/") },
            { Folder(0, "F"), Mark(1, "B", "https://b.example/"),
                Mark(0, "Top", "https://t.example/") },
            0,
            { "D Bookmarks Menu", "  D F", "    B B <https://b.example/>",
                "  B Top <https://t.example/>", "D Bookmarks Toolbar", "D Other Bookmarks" } },
        { "TwoIdenticalEntriesAreTwoBookmarks", {},
            { Mark(0, "Same", "https://s.example/"), Mark(0, "Same", "https://s.example/") }, 2,
            { "D Bookmarks Menu", "  B Same <https://s.example/>", "  B Same <https://s.example/>",
                "D Bookmarks Toolbar", "D Other Bookmarks" } },
        { "EachExistingBookmarkAnswersForOneEntry", { Mark(0, "Same", "https://s.example/") },
            { Mark(0, "Same", "https://s.example/"), Mark(0, "Same", "https://s.example/") }, 1,
            { "D Bookmarks Menu", "  B Same <https://s.example/>", "  B Same <https://s.example/>",
                "D Bookmarks Toolbar", "D Other Bookmarks" } },
        { "TitleAndUrlMustBothBeTheSame", { Mark(0, "A", "https://a.example/") },
            { Mark(0, "A", "https://other.example/"), Mark(0, "Other", "https://a.example/") }, 2,
            { "D Bookmarks Menu", "  B A <https://a.example/>", "  B A <https://other.example/>",
                "  B Other <https://a.example/>", "D Bookmarks Toolbar", "D Other Bookmarks" } },
        { "TheSameBookmarkInAnotherFolderIsAnother",
            { Folder(0, "F"), Mark(1, "A", "https://a.example/") },
            { Folder(0, "G"), Mark(1, "A", "https://a.example/") }, 1,
            { "D Bookmarks Menu", "  D F", "    B A <https://a.example/>", "  D G",
                "    B A <https://a.example/>", "D Bookmarks Toolbar", "D Other Bookmarks" } },
        { "AFolderOfTheSameTitleIsMergedInto",
            { Folder(0, "F"), Mark(1, "A", "https://a.example/") },
            { Folder(0, "F"), Folder(1, "Inner"), Mark(2, "C", "https://c.example/"),
                Mark(1, "B", "https://b.example/") },
            2,
            { "D Bookmarks Menu", "  D F", "    B A <https://a.example/>", "    D Inner",
                "      B C <https://c.example/>", "    B B <https://b.example/>",
                "D Bookmarks Toolbar", "D Other Bookmarks" } },
        { "TopFoldersAreMergedIntoFirefoxsOwn", {},
            { Folder(0, "Bookmarks Toolbar"), Mark(1, "On the bar", "https://bar.example/"),
                Folder(0, "Other Bookmarks"), Mark(1, "Unfiled", "https://u.example/"),
                Folder(0, "Bookmarks Menu"), Mark(1, "M", "https://m.example/"),
                Folder(0, "Mobile Bookmarks"), Mark(1, "Phone", "https://p.example/") },
            4,
            { "D Bookmarks Menu", "  B M <https://m.example/>", "D Bookmarks Toolbar",
                "  B On the bar <https://bar.example/>", "D Other Bookmarks",
                "  B Unfiled <https://u.example/>", "D Mobile Bookmarks",
                "  B Phone <https://p.example/>" } },
        { "UrlsAreComparedAsFirefoxStoresThem", { Mark(0, "A", "HTTPS://Case.Example/Path") },
            { Mark(0, "A", "https://case.example/Path"),
                Mark(0, "A", "https://case.example/path") },
            1,
            { "D Bookmarks Menu", "  B A <https://case.example/Path>",
                "  B A <https://case.example/path>", "D Bookmarks Toolbar", "D Other Bookmarks" } },
        { "TextsAreKeptWhole", {},
            { Mark(0, std::string(3000, 't') + " ∑ & <\"",
                "https://long.example/?" + std::string(5000, 'q')) },
            1,
            { "D Bookmarks Menu",
                "  B " + std::string(3000, 't') + " ∑ & <\" <https://long.example/?"
                    + std::string(5000, 'q') + ">",
                "D Bookmarks Toolbar", "D Other Bookmarks" } },
    };
    return cases;
}

class FirefoxMergeRules : public testing::TestWithParam<MergeCase> { };

TEST_P(FirefoxMergeRules, MergeAsTheRulesSay)
{
    const MergeCase& c = GetParam();
    const std::string places = MakeEmptyPlaces(FreshFolder(std::string("rules-") + c.name));
    ASSERT_TRUE(MergeIntoFirefoxPlaces(places, c.first).Ok());
    FirefoxMergeCounts counts;
    // The counts are handed to the second merge alone, so they tell nothing of what the first one
    // added.
    const FirefoxStatus status = MergeIntoFirefoxPlaces(places, c.second, &counts);
    ASSERT_TRUE(status.Ok()) << status.message;
    EXPECT_EQ(counts.bookmarksAdded, c.addedBySecond);
    EXPECT_EQ(OutlineOf(places), c.outline);
}

INSTANTIATE_TEST_SUITE_P(Places, FirefoxMergeRules, testing::ValuesIn(MergeCases()),
    [](const testing::TestParamInfo<MergeCase>& param) { return std::string(param.param.name); });

// What Firefox's own triggers and code keep true, checked over the whole store
// after a merge of the browser fixture into a store that already holds some of
// it, in each schema the code knows.
class FirefoxSchemas : public testing::TestWithParam<int> { };

TEST_P(FirefoxSchemas, TheStoreIsLeftAsFirefoxWouldLeaveIt)
{
    const std::string folder = FreshFolder("invariants-" + std::to_string(GetParam()));
    const std::string places = MakeEmptyPlaces(folder, GetParam());
    // Makes sure the store really has the schema version asked for; otherwise both parameters
    // could test the same one.
    ASSERT_EQ(QueryInteger(places, "PRAGMA user_version"), GetParam());
    const std::vector<FirefoxEntry> entries
        = EntriesOfHtml(FirefoxFixturePath("firefox-import.html"));
    // Taken before either merge, while the menu is still empty. The check further down subtracts
    // the menu's number of children from the later counter and must get this value back, so a
    // merge that raised the counter twice for a child, or not at all, is caught.
    const int64 menuBefore = QueryInteger(
        places, "SELECT syncChangeCounter FROM moz_bookmarks WHERE guid = 'menu________'");
    // The fixture's first entry goes in alone, so the full merge meets one bookmark that exists
    // and 18 that do not, 19 in all. This relies on that entry being a bookmark and not a folder.
    ASSERT_TRUE(MergeIntoFirefoxPlaces(places, { entries[0] }).Ok());
    FirefoxMergeCounts counts;
    ASSERT_TRUE(MergeIntoFirefoxPlaces(places, entries, &counts).Ok());
    EXPECT_EQ(counts.bookmarksThere, 1u);
    EXPECT_EQ(counts.bookmarksAdded, 18u);

    // Most of the queries count the rows that break a rule and so expect 0; the keyword and the
    // menu's counter are the exceptions. For the positions, three children at 0, 1 and 2 pass, as
    // the highest is 3 - 1, while two at 0 and 2 are counted, as 2 is not 2 - 1. An empty store
    // has six rows in moz_bookmarks, so `id > 6` picks out the items that were added.
    const struct {
        const char* what;
        const char* sql;
        int64 expected;
    } checks[] = {
        { "foreign_count counts bookmarks and keywords",
            "SELECT count(*) FROM moz_places p WHERE foreign_count != (SELECT count(*) FROM "
            "moz_bookmarks WHERE fk = p.id)"
            " + (SELECT count(*) FROM moz_keywords WHERE place_id = p.id)",
            0 },
        { "positions are dense",
            "SELECT count(*) FROM (SELECT count(*) AS c, min(position) AS lo, max(position) AS hi "
            "FROM moz_bookmarks "
            "WHERE id > 1 GROUP BY parent) WHERE lo != 0 OR hi != c - 1",
            0 },
        { "guids are twelve URL-safe characters",
            "SELECT count(*) FROM moz_bookmarks WHERE length(guid) != 12 OR guid GLOB "
            "'*[^A-Za-z0-9_-]*'",
            0 },
        { "guids are unique", "SELECT count(*) - count(DISTINCT guid) FROM moz_places", 0 },
        { "every place has its hash, host and origin",
            "SELECT count(*) FROM moz_places p LEFT JOIN moz_origins o ON o.id = p.origin_id WHERE "
            "p.url_hash = 0 "
            "OR p.rev_host IS NULL OR o.id IS NULL OR length(p.guid) != 12",
            0 },
        { "new places as Firefox makes them for a bookmark",
            "SELECT count(*) FROM moz_places WHERE frecency != 1 OR recalc_frecency != 1 OR "
            "recalc_alt_frecency != 1 "
            "OR hidden != 0",
            0 },
        { "one place per URL", "SELECT count(*) - count(DISTINCT url) FROM moz_places", 0 },
        { "new origins wait for their frecency",
            "SELECT count(*) FROM moz_origins WHERE frecency != -1 OR recalc_frecency != 1", 0 },
        { "new items are new to Sync",
            "SELECT count(*) FROM moz_bookmarks WHERE id > 6 AND syncStatus != 1", 0 },
        { "the keyword",
            "SELECT count(*) FROM moz_keywords k JOIN moz_places p ON p.id = k.place_id "
            "WHERE k.keyword = 'cafe' AND p.url = 'https://example.org/caf%C3%A9'",
            1 },
        { "the changed menu's counter went up once per new child",
            "SELECT syncChangeCounter - (SELECT count(*) FROM moz_bookmarks WHERE parent = 2) FROM "
            "moz_bookmarks "
            "WHERE guid = 'menu________'",
            menuBefore },
        { "a changed folder was modified no earlier than its newest child",
            "SELECT count(*) FROM moz_bookmarks f WHERE f.type = 2 AND f.lastModified < "
            "(SELECT max(dateAdded) FROM moz_bookmarks WHERE parent = f.id)",
            0 },
    };
    for (const auto& check : checks)
        EXPECT_EQ(QueryInteger(places, check.sql), check.expected) << check.what;

    // The WAL was folded into the file, and the backup is the store before this merge.
    EXPECT_TRUE(!fs::exists(places + "-wal") || fs::file_size(places + "-wal") == 0);
    // The backup must hold exactly the one bookmark of the first merge. An empty menu here would
    // mean that a backup from before that merge had stayed, and a fuller one that the copy was
    // taken too late.
    const std::string backup = folder + "/places.sqlite.gleanfold-backup";
    ASSERT_TRUE(fs::exists(backup));
    FirefoxTree before;
    ASSERT_TRUE(ReadFirefoxPlaces(backup, &before).Ok());
    EXPECT_EQ(Outline(before, { false, false }),
        (std::vector<std::string> { "D Bookmarks Menu",
            "  B " + entries[0].title + " <" + entries[0].url + "> keyword=cafe",
            "D Bookmarks Toolbar", "D Other Bookmarks" }));
}

INSTANTIATE_TEST_SUITE_P(
    Places, FirefoxSchemas, testing::Values(80, 86), [](const testing::TestParamInfo<int>& param) {
        return "Schema" + std::to_string(param.param);
    });

// The faults that must leave every byte of the store as it was, each told with
// a message that names the cause.
struct Fault {
    // A null `make` stands for the running Firefox, which needs a process that outlives the call
    // and so is handled by the test itself. `says` is a part of the expected message. Where
    // `readRefused` is false the test does not try a read at all, so false makes no claim about
    // reading.
    const char* name;
    std::function<void(const std::string& places, const std::string& profile)> make;
    status_t code;
    const char* says;
    bool readRefused;
};

// A stand-in for a running Firefox: a child process that holds .parentlock as
// Firefox does, until the test ends it.
pid_t HoldParentLock(const std::string& profile)
{
    // The pipe orders the two processes: the child writes its byte only after asking for the lock,
    // and the parent waits for that byte. Without it the test could run its merge before the lock
    // was held.
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        // The lock has to be taken in the child after the fork: such record locks belong to one
        // process, are not inherited, and never conflict with the process that holds them, so a
        // lock held by the test itself would not stand for another program.
        const int fd = open((profile + "/.parentlock").c_str(), O_RDWR | O_CREAT, 0644);
        // The braces zero the other fields, and a length of 0 means up to the end of the file,
        // however long it grows; so the lock covers the whole file even when it is empty.
        struct flock lock { };
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        fcntl(fd, F_SETLK, &lock);
        (void)!write(ready[1], "x", 1);
        // The system drops the lock when the process ends, so the child sleeps here until it is
        // killed. The caller owns the returned process and has to kill it and wait for it.
        pause();
        _exit(0);
    }
    char byte;
    (void)!read(ready[0], &byte, 1);
    close(ready[0]);
    close(ready[1]);
    return child;
}

const std::vector<Fault>& Faults()
{
    static const std::vector<Fault> faults = {
        { "FirefoxRunning", nullptr, B_BUSY, "Quit Firefox first", false },
        { "UnknownSchema",
            [](const std::string& places, const std::string&) {
                Exec(places, "PRAGMA user_version = 99");
            },
            B_UNSUPPORTED, "schema version 99", true },
        { "NotADatabase",
            [](const std::string& places, const std::string&) {
                // Opening for both reading and writing keeps the contents, where writing alone
                // would empty the file. Only the first 16 bytes change, the place of SQLite's own
                // signature; the rest of the store is still there.
                std::fstream file(places, std::ios::in | std::ios::out | std::ios::binary);
                file.write("Not a database!!", 16);
            },
            B_BAD_VALUE, "file is not a database", true },
        { "DamagedPages",
            [](const std::string& places, const std::string&) {
                std::fstream file(places, std::ios::in | std::ios::out | std::ios::binary);
                // The first 98,304 bytes (3 x 32,768) stay, the file's header among them, and the
                // next 131,072 are overwritten. Unlike NotADatabase, this store still begins as a
                // database does, so the damage has to be found further in.
                file.seekp(32768 * 3);
                file.write(std::string(32768 * 4, '\xA5').data(), 32768 * 4);
            },
            B_BAD_VALUE, "", false },
    };
    return faults;
}

class FirefoxFaults : public testing::TestWithParam<Fault> { };

TEST_P(FirefoxFaults, TheStoreIsRefusedAndLeftAsItWas)
{
    const Fault& fault = GetParam();
    const std::string profile = FreshFolder(std::string("fault-") + fault.name);
    const std::string places = MakeEmptyPlaces(profile);
    // The store is filled before the fault is made, so the comparison of bytes below covers 2,000
    // bookmarks and not just an empty schema.
    std::vector<FirefoxEntry> some;
    for (int i = 0; i < 2000; i++)
        some.push_back(
            Mark(0, "Bookmark " + std::to_string(i), "https://site.example/" + std::to_string(i)));
    ASSERT_TRUE(MergeIntoFirefoxPlaces(places, some).Ok());
    // Removes what the preparing merge may have left, so that a backup found at the end can only
    // come from the merge that was refused.
    fs::remove(places + ".gleanfold-backup");
    pid_t holder = -1;
    if (fault.make)
        fault.make(places, profile);
    else
        holder = HoldParentLock(profile);
    // Taken after the fault was made: the merge must leave the store as it found it, damage
    // included, and not repair it.
    const std::string bytes = ReadWhole(places);

    const FirefoxStatus status
        = MergeIntoFirefoxPlaces(places, { Mark(0, "New", "https://new.example/") });
    EXPECT_EQ(status.code, fault.code) << status.message;
    EXPECT_NE(status.message.find(fault.says), std::string::npos) << status.message;
    // The first letter is left out so that the words match at the start of a sentence as well as
    // inside one.
    EXPECT_TRUE(status.message.find("othing was written") != std::string::npos) << status.message;
    EXPECT_EQ(ReadWhole(places), bytes);
    EXPECT_FALSE(fs::exists(places + ".gleanfold-backup"));
    if (fault.readRefused) {
        FirefoxTree tree;
        const FirefoxStatus read = ReadFirefoxPlaces(places, &tree);
        EXPECT_FALSE(read.Ok());
        EXPECT_NE(read.message.find(places), std::string::npos) << read.message;
        EXPECT_NE(read.message.find(fault.says), std::string::npos) << read.message;
    }
    // The check matters beyond tidiness: for the other faults holder is still -1, and kill with -1
    // would signal every process this user may signal. Waiting afterwards reaps the child.
    if (holder > 0) {
        kill(holder, SIGKILL);
        waitpid(holder, nullptr, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Places, FirefoxFaults, testing::ValuesIn(Faults()),
    [](const testing::TestParamInfo<Fault>& param) { return std::string(param.param.name); });

// Another program holding the database (a Firefox that left no .parentlock, or
// a second Gleanfold): refused, nothing written.
TEST(FirefoxMerge, ALockedDatabaseIsRefused)
{
    const std::string places = MakeEmptyPlaces(FreshFolder("locked"));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(places.c_str(), &other), SQLITE_OK);
    // BEGIN EXCLUSIVE takes the lock at once and not at the first write. Nothing holds .parentlock
    // here, so the refusal has to come from the database's own lock.
    ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr,
                  nullptr, nullptr),
        SQLITE_OK);
    const FirefoxStatus status
        = MergeIntoFirefoxPlaces(places, { Mark(0, "New", "https://new.example/") });
    EXPECT_EQ(status.code, B_BUSY) << status.message;
    EXPECT_NE(status.message.find("locked"), std::string::npos) << status.message;
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    // In exclusive locking mode SQLite keeps the file locked after the transaction has ended, so
    // the connection must be closed before the count below can read. The 6 are the rows an empty
    // store starts with.
    sqlite3_close(other);
    EXPECT_EQ(QueryInteger(places, "SELECT count(*) FROM moz_bookmarks"), 6);
}

// A store nests as deep as its writer made it; neither the merge nor the
// read nor the walk of the tree takes a stack frame per level.
TEST(FirefoxMerge, TwentyThousandLevelsGoInAndComeBackWhole)
{
    constexpr uint32 kLevels = 20000;
    std::vector<FirefoxEntry> entries;
    for (uint32 level = 0; level < kLevels; level++)
        entries.push_back(Folder(level, "Level " + std::to_string(level)));
    entries.push_back(Mark(kLevels, "At the bottom", "https://deep.example/"));
    const std::string places = MakeEmptyPlaces(FreshFolder("deep"));
    ASSERT_TRUE(MergeIntoFirefoxPlaces(places, entries).Ok());
    FirefoxTree tree;
    ASSERT_TRUE(ReadFirefoxPlaces(places, &tree).Ok());
    // The menu comes first and pushes everything down by one: "Level n" is at index n + 1 with
    // level n + 1. So "Level 19999" is read[20000] at level 20000, the bookmark is read[20001],
    // and the toolbar and the other bookmarks follow, 20,004 entries in all.
    const std::vector<FirefoxEntry> read = FirefoxEntriesOf(tree);
    // The menu, then the levels inside it, then the toolbar and the other bookmarks.
    ASSERT_EQ(read.size(), kLevels + 4);
    EXPECT_EQ(read[0].title, "Bookmarks Menu");
    EXPECT_EQ(read[kLevels].title, "Level " + std::to_string(kLevels - 1));
    EXPECT_EQ(read[kLevels].level, kLevels);
    EXPECT_EQ(read[kLevels + 1].url, "https://deep.example/");
    EXPECT_EQ(read[kLevels + 1].level, kLevels + 1);
    EXPECT_EQ(read[kLevels + 2].title, "Bookmarks Toolbar");
}

// Older stores keep a description as an item annotation; it is read where there is one.
TEST(FirefoxRead, DescriptionsDatesAndKeywordsBecomeTheRecordsMeanings)
{
    const std::string places = MakeEmptyPlaces(FreshFolder("described"));
    FirefoxEntry mark = Mark(0, "Described", "https://d.example/", "KW");
    mark.lastModified = "1700000100";
    ASSERT_TRUE(MergeIntoFirefoxPlaces(places, { mark }).Ok());
    // The description is put in with SQL because a merge does not keep one, as
    // WhatFirefoxCannotKeepIsCounted shows. The visit date is stored in microseconds, and the
    // record has seconds: 1700000200000000 is read as "1700000200".
    Exec(places,
        "INSERT INTO moz_anno_attributes (name) VALUES ('bookmarkProperties/description');"
        "INSERT INTO moz_items_annos (item_id, anno_attribute_id, content) SELECT b.id, a.id, 'Why "
        "it was kept' "
        "FROM moz_bookmarks b, moz_anno_attributes a WHERE b.title = 'Described';"
        "UPDATE moz_places SET last_visit_date = 1700000200000000");
    FirefoxTree tree;
    ASSERT_TRUE(ReadFirefoxPlaces(places, &tree).Ok());
    const std::vector<FirefoxEntry> read = FirefoxEntriesOf(tree);
    ASSERT_GE(read.size(), 2u);
    EXPECT_EQ(read[1].title, "Described");
    EXPECT_EQ(read[1].description, "Why it was kept");
    EXPECT_EQ(read[1].addDate, "1700000000");
    EXPECT_EQ(read[1].lastModified, "1700000100");
    EXPECT_EQ(read[1].lastVisit, "1700000200");
    EXPECT_EQ(read[1].keyword, "kw");  // Firefox keeps keywords in lower case
}

// What Firefox would not keep is counted for the user, never dropped unsaid.
TEST(FirefoxMerge, WhatFirefoxCannotKeepIsCounted)
{
    const std::string places = MakeEmptyPlaces(FreshFolder("not-kept"));
    ASSERT_TRUE(
        MergeIntoFirefoxPlaces(places, { Mark(0, "First", "https://one.example/", "kw") }).Ok());
    FirefoxEntry described = Mark(0, "Described", "https://two.example/");
    described.description = "Why";
    FirefoxMergeCounts counts;
    ASSERT_TRUE(MergeIntoFirefoxPlaces(places,
        { Mark(0, "Same URL, same keyword", "https://one.example/", "KW"),
            Mark(0, "Same URL, another keyword", "https://one.example/", "other"),
            Mark(0, "Another URL, a keyword taken", "https://three.example/", "kw"), described },
        &counts)
                    .Ok());
    EXPECT_EQ(counts.bookmarksAdded, 4u);
    // "KW" equals the stored "kw" once in lower case, so nothing is lost there. The two not kept
    // are "other", whose URL has a keyword already, and the "kw" for three.example, which belongs
    // to one.example. The bookmarks themselves are all added, as their titles are new.
    EXPECT_EQ(counts.keywordsNotKept, 2u);
    EXPECT_EQ(counts.descriptionsNotKept, 1u);
    EXPECT_EQ(QueryInteger(places, "SELECT count(*) FROM moz_keywords"), 1);
    // Three bookmarks now point to this URL, "First" and the two "Same URL" ones, and one keyword
    // does: 3 + 1 = 4.
    EXPECT_EQ(QueryInteger(places,
                  "SELECT foreign_count FROM moz_places WHERE url = 'https://one.example/'"),
        4);
}

// Rows a damaged store holds: a root that names a folder of its own as its
// parent, an item whose parent is gone, one that is its own parent. Read as
// Firefox's repair would leave them, and the walk of the tree ends.
TEST(FirefoxRead, DamagedParentsNeitherLoopNorLoseItems)
{
    const std::string places = MakeEmptyPlaces(FreshFolder("damaged-parents"));
    ASSERT_TRUE(MergeIntoFirefoxPlaces(places,
        { Folder(0, "F"), Mark(1, "In F", "https://f.example/"),
            Mark(0, "Lost", "https://lost.example/"), Mark(0, "Self", "https://self.example/") })
                    .Ok());
    // After the first statement the parents form a ring: F lies in the menu, the menu in the root,
    // and the root in F, so a walk that trusted them would go round without end. The other two
    // leave an item that cannot be reached from the root. Both of those are expected in Other
    // Bookmarks, and F stays in the menu.
    Exec(places,
        "UPDATE moz_bookmarks SET parent = (SELECT id FROM moz_bookmarks WHERE title = 'F') WHERE "
        "guid = 'root________';"
        "UPDATE moz_bookmarks SET parent = 99999 WHERE title = 'Lost';"
        "UPDATE moz_bookmarks SET parent = id WHERE title = 'Self'");
    EXPECT_EQ(OutlineOf(places),
        (std::vector<std::string> { "D Bookmarks Menu", "  D F", "    B In F <https://f.example/>",
            "D Bookmarks Toolbar", "D Other Bookmarks", "  B Self <https://self.example/>",
            "  B Lost <https://lost.example/>" }));
}

TEST(FirefoxRead, AMissingStoreIsToldByItsPath)
{
    FirefoxTree tree;
    // The folder exists and only the file in it does not, so the message must name the file's
    // whole path.
    const std::string places = FreshFolder("missing") + "/places.sqlite";
    const FirefoxStatus status = ReadFirefoxPlaces(places, &tree);
    EXPECT_EQ(status.code, B_ENTRY_NOT_FOUND);
    EXPECT_NE(status.message.find(places), std::string::npos) << status.message;
}

// A writer killed at any moment leaves the old store or the new one, whole.
TEST(FirefoxMerge, AKilledWriterLeavesTheOldStoreOrTheNewWhole)
{
    constexpr int kBookmarks = 20000;
    std::vector<FirefoxEntry> entries { Folder(0, "Bulk") };
    // The remainder spreads the bookmarks over 101 hosts, bulk0 to bulk100, while the number in
    // the path keeps each URL different. So the merge has many origins to make and many places
    // that share one.
    for (int i = 0; i < kBookmarks; i++)
        entries.push_back(Mark(1, "Bookmark " + std::to_string(i),
            "https://bulk" + std::to_string(i % 101) + ".example/" + std::to_string(i)));
    int oldSeen = 0, newSeen = 0;
    // Killed once the WAL holds this much of the transaction (0: at once).
    for (const uintmax_t walBytes : { 0u, 64u << 10, 1u << 20, 4u << 20, 8u << 20 }) {
        SCOPED_TRACE(walBytes);
        const std::string places
            = MakeEmptyPlaces(FreshFolder("killed-" + std::to_string(walBytes)));
        const pid_t writer = fork();
        // The child leaves with _exit, so it runs neither the rest of this test nor the exit
        // handlers it inherited from the parent.
        if (writer == 0)
            _exit(MergeIntoFirefoxPlaces(places, entries).Ok() ? 0 : 1);
        std::error_code ignored;
        int status = 0;
        while (waitpid(writer, &status, WNOHANG) == 0) {
            if (fs::file_size(places + "-wal", ignored) >= walBytes && walBytes > 0)
                break;
            if (walBytes == 0)
                break;
            usleep(500);
        }
        kill(writer, SIGKILL);
        waitpid(writer, &status, 0);

        // Counting opens the store after the kill, so SQLite first recovers it from whatever the
        // writer left. Type 1 leaves out the folder "Bulk", so the count is 0 or 20,000; a number
        // between would mean that part of the merge had been kept.
        const int64 count
            = QueryInteger(places, "SELECT count(*) FROM moz_bookmarks WHERE type = 1");
        EXPECT_TRUE(count == 0 || count == kBookmarks) << count;
        (count == 0 ? oldSeen : newSeen)++;
        // Whichever it is, it reads whole, and a merge after it completes the store.
        ASSERT_TRUE(MergeIntoFirefoxPlaces(places, entries).Ok());
        // Where the killed writer had finished, this merge finds its entries there already, so the
        // count stays 20,000 and does not become 40,000.
        EXPECT_EQ(
            QueryInteger(places, "SELECT count(*) FROM moz_bookmarks WHERE type = 1"), kBookmarks);
    }
    // Only the old store must have been seen at least once. Whether a writer finishes before it is
    // killed depends on timing, so the other count is not checked.
    EXPECT_GT(oldSeen, 0);
}

}  // namespace

namespace {

// Every file of the folder with its size, modification time and bytes.
std::map<std::string, std::string> FilesOf(const std::string& folder)
{
    // The map sorts by name, so two snapshots compare equal whatever order the folder is listed
    // in, and a file that appears or goes makes them differ. The modification time catches a file
    // rewritten with the same bytes.
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        struct stat info { };
        lstat(entry.path().c_str(), &info);
        files[entry.path().filename().string()] = std::to_string(info.st_size) + " "
            + std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + " "
            + (entry.is_regular_file() ? ReadWhole(entry.path().string()) : "");
    }
    return files;
}

}  // namespace

// The preview runs the merge itself, on a copy: while a Firefox runs on the
// profile and holds the store open with a change still in its WAL, it finds
// what a merge made afterwards finds, and the profile folder stays as it was.
TEST(FirefoxMerge, ThePreviewMergesIntoACopyAndLeavesTheProfileAlone)
{
    const std::string profile = FreshFolder("preview");
    const std::string places = MakeEmptyPlaces(profile);
    ASSERT_TRUE(MergeIntoFirefoxPlaces(
        places, { Folder(0, "News"), Mark(1, "Daily", "https://daily.example/") })
                    .Ok());
    fs::remove(places + ".gleanfold-backup");
    // A bookmark Firefox has added and not yet folded into the database file.
    sqlite3* running = nullptr;
    // This connection stays open through the preview. SQLite folds the WAL into the database and
    // removes it when the last connection closes, so closing this one early would take away the
    // state under test.
    ASSERT_EQ(sqlite3_open(places.c_str(), &running), SQLITE_OK);
    // The setting counts for this connection alone, so the UPDATE it makes below stays in the WAL
    // and is not folded in when it commits.
    ASSERT_EQ(sqlite3_exec(running, "PRAGMA wal_autocheckpoint = 0", nullptr, nullptr, nullptr),
        SQLITE_OK);
    ASSERT_TRUE(MergeIntoFirefoxPlaces(places, { Mark(0, "Late", "https://late.example/") }).Ok());
    fs::remove(places + ".gleanfold-backup");
    // The new title is now in the WAL, and the entries below ask for "Later". A preview that
    // copied the database file without its WAL would not find that bookmark and would report it as
    // new.
    ASSERT_EQ(sqlite3_exec(running, "UPDATE moz_bookmarks SET title = 'Later' WHERE title = 'Late'",
                  nullptr, nullptr, nullptr),
        SQLITE_OK);
    ASSERT_GT(fs::file_size(places + "-wal"), 0u);
    // A merge would be refused with B_BUSY while this lock is held; the preview must work all the
    // same. The lock file is made before the snapshot below, so it is not taken for a change by
    // the preview.
    const pid_t holder = HoldParentLock(profile);

    const std::vector<FirefoxEntry> entries = { Folder(0, "News"),
        Mark(1, "Daily", "https://daily.example/"), Mark(1, "Daily", "https://daily.example/"),
        Folder(0, "News"), Mark(1, "Weekly", "https://weekly.example/"),
        Mark(0, "Later", "https://late.example/") };
    const auto before = FilesOf(profile);
    FirefoxMergeCounts previewed;
    const FirefoxStatus looked = LookIntoFirefoxPlaces(places, entries, &previewed);
    ASSERT_TRUE(looked.Ok()) << looked.message;
    EXPECT_EQ(FilesOf(profile), before);
    // One flag for each entry, in order. The second Daily is new because the first used up the
    // only one there, while both News folders merge into the same folder: a folder is not used up
    // as a bookmark is.
    EXPECT_EQ(previewed.there, (std::vector<bool> { true, true, false, true, false, true }));

    // The lock must be gone before the real merge, which would otherwise be refused, and the child
    // is waited for so that this is certain.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    sqlite3_close(running);
    FirefoxMergeCounts merged;
    ASSERT_TRUE(MergeIntoFirefoxPlaces(places, entries, &merged).Ok());
    EXPECT_EQ(previewed.there, merged.there);
    EXPECT_EQ(previewed.foldersAdded, merged.foldersAdded);
    EXPECT_EQ(previewed.foldersMerged, merged.foldersMerged);
    EXPECT_EQ(previewed.bookmarksAdded, merged.bookmarksAdded);
    EXPECT_EQ(previewed.bookmarksThere, merged.bookmarksThere);
}
