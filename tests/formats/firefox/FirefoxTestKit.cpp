/*
 * Gives the Firefox tests their scratch folders, databases, a way to start the real browser, and
 * text outlines to compare. WhyNoRealFirefox tells whether the installed browser can be used: it
 * checks the program, reads its version and learns its schema through RunFirefox, keeping the
 * answer in a locked note that test programs share. Outline and OutlineOfFirefoxHtml turn a
 * database tree and an exported HTML file into lines of the same form, and FirstDifference reports
 * where two such lists part.
 */
#include "FirefoxTestKit.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <sstream>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <TestScratch.h>
#include <netscape/NetscapeReader.h>

namespace gftest {

namespace fs = std::filesystem;

std::string FirefoxFixturePath(const std::string& name)
{
    return std::string(GLEANFOLD_FIREFOX_TESTS) + "/fixtures/" + name;
}

// Whatever an earlier run left under this name is deleted first, so asking twice for one name
// empties the folder the first caller got. The returned path has no ending slash.
std::string FreshFolder(const std::string& name)
{
    const std::string folder = test_scratch_root() + "/" + name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// A file that cannot be opened reads as an empty string, with no error of its own.
std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The schema number picks the SQL fixture, so 74 would read places-74.sql. Failures are recorded
// as expectations and the path is returned all the same.
std::string MakeEmptyPlaces(const std::string& folder, int schema)
{
    const std::string path = folder + "/places.sqlite";
    sqlite3* database = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &database), SQLITE_OK);
    const std::string sql = "PRAGMA journal_mode = WAL;"
        + ReadWhole(FirefoxFixturePath("places-" + std::to_string(schema) + ".sql"));
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(database, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    // SQLite allocates the message, so it is released here; freeing null does nothing.
    sqlite3_free(error);
    sqlite3_close(database);
    return path;
}

// Takes the first column of the first row. A query that fails or gives no row fails the running
// test and returns -1, so -1 alone does not tell an error from a stored value.
int64 QueryInteger(const std::string& placesPath, const std::string& sql)
{
    sqlite3* database = nullptr;
    sqlite3_open_v2(placesPath.c_str(), &database, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    int64 value = -1;
    if (sqlite3_prepare_v2(database, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    else
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(database);
    // The statement goes before the connection, since sqlite3_close refuses to close while a
    // statement is still open.
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return value;
}

// A variable that is set but empty counts as unset, so the default name is used.
std::string FirefoxProgram()
{
    const char* chosen = getenv("GLEANFOLD_TEST_FIREFOX");
    return chosen != nullptr && *chosen != '\0' ? chosen : "firefox-esr";
}

bool HaveFirefox()
{
    // The shell's own lookup accepts both a bare name on the PATH and a full path, without
    // starting the program.
    return std::system(("command -v '" + FirefoxProgram() + "' >/dev/null 2>&1").c_str()) == 0;
}

namespace {

// The command's exit status and what it printed.
int Run(const std::string& command, std::string* output)
{
    output->clear();
    // Error output is folded into the same pipe, so warnings and the answer arrive as one text.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output->append(buffer, got);
    const int status = pclose(pipe);
    // A shell-like number for a death by signal: signal 9 gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Returns -1 quietly when the database cannot be opened or read, unlike QueryInteger, because the
// caller treats that as an unknown schema and not as a test failure.
int64 UserVersion(const std::string& placesPath)
{
    sqlite3* database = nullptr;
    int64 version = -1;
    if (sqlite3_open_v2(placesPath.c_str(), &database, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(database, "PRAGMA user_version", -1, &statement, nullptr)
                == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            version = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(database);
    return version;
}

// The schema this Firefox makes, found once for every test program: the first
// to ask starts it on a new profile and notes the answer under its version;
// the others wait on the note's lock and read it. -1 when it could not be found.
int64 SchemaFirefoxMakes(const std::string& version)
{
    // The notes lie beside the scratch root, not in it, so emptying a scratch folder leaves them
    // alone.
    const fs::path notes = fs::path(test_scratch_root()).parent_path() / "firefox-schemas";
    fs::create_directories(notes);
    std::string name = version;
    // The version becomes a file name: "Mozilla Firefox 1.0" turns into "Mozilla_Firefox_1.0". The
    // unsigned char matters because isalnum is undefined for negative values.
    std::replace_if(
        name.begin(), name.end(), [](unsigned char c) { return !isalnum(c) && c != '.'; }, '_');
    const std::string note = (notes / name).string();
    // The lock is a file of its own, so the note can be absent until there is an answer. O_CLOEXEC
    // keeps the descriptor from the browser started below, which could otherwise hold the lock
    // after this function closes it.
    const int lock = open((note + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    flock(lock, LOCK_EX);
    int64 schema = -1;
    if (std::ifstream in(note); !(in >> schema)) {
        // A failed read leaves 0, which is no answer either.
        schema = -1;
        const std::string profile = FreshFolder("firefox-schema-" + std::to_string(getpid()));
        std::string output;
        if (RunFirefox(profile, false, &output))
            schema = UserVersion(profile + "/places.sqlite");
        // Only a found schema is noted; after a failure the next program to ask tries again.
        if (schema >= 0)
            std::ofstream(note) << schema << "\n";
        fs::remove_all(profile);
    }
    // Closing the descriptor releases the lock. The note's stream has already been closed by then,
    // so a waiting program reads it complete.
    close(lock);
    return schema;
}

}  // namespace

// An empty answer means that the browser can be used. The work is done once per process and the
// text kept, since it may involve a full browser start.
std::string WhyNoRealFirefox()
{
    static const std::string why = []() -> std::string {
        const std::string program = FirefoxProgram();
        if (!HaveFirefox())
            return program + " is not installed (scripts/packages.sh installs it)";
        std::string said;
        const int status = Run("'" + program + "' --version", &said);
        // Its sandbox may warn on a line of its own before the version.
        const size_t at = said.rfind("Mozilla Firefox ");
        // The version must begin the output or a line. In "warning\nMozilla Firefox 1.0" the match
        // is at 8 and the character at 7 is the newline, so it is accepted.
        if (status != 0 || at == std::string::npos || (at > 0 && said[at - 1] != '\n'))
            return program + " cannot start here: \"" + program + " --version\" exited "
                + std::to_string(status) + " saying: " + said;
        // Without a newline the length is far too large, and substr then stops at the end of the
        // text.
        std::string version = said.substr(at, said.find('\n', at) - at);
        const int64 schema = SchemaFirefoxMakes(version);
        // A schema of -1 is no reason to refuse: the tests go ahead when it could not be found.
        if (schema >= 0 && !IsKnownPlacesSchema(schema))
            return version + " makes places.sqlite of schema " + std::to_string(schema)
                + ", which this code does not know";
        return "";
    }();
    return why;
}

// True only when the script exits with 0. The output is replaced by what the script printed, but
// stays untouched if the pipe cannot be opened. The extra arguments go in unquoted, so the shell
// splits them and one string can carry several.
bool RunFirefox(const std::string& profile, bool importHtml, std::string* output,
    const std::string& extraArguments)
{
    const std::string command = "python3 '" + std::string(GLEANFOLD_FIREFOX_TESTS)
        + "/firefox_profile.py' '" + profile + "'" + (importHtml ? " --import" : "") + " "
        + extraArguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return false;
    char buffer[4096];
    output->clear();
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output->append(buffer, got);
    const int status = pclose(pipe);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

// The division drops the fraction, so 1999999 gives "1", matching the whole seconds that the HTML
// attributes hold.
std::string Seconds(int64 microseconds)
{
    return std::to_string(microseconds / 1000000);
}

std::string Joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : ",") + part;
    return text;
}

// Both outlines build their lines here, so any difference comes from the data and not the layout.
// Two spaces stand for each level: level 1 with "B x" and the tags "a,b" gives "  B x tags=a,b".
// An empty added date leaves out the modified date as well.
std::string Line(uint32 level, const std::string& kindAndTitle, const std::string& url,
    const std::string& added, const std::string& modified, const std::string& keyword,
    const std::string& tags, OutlineOptions options)
{
    std::string line(2 * level, ' ');
    line += kindAndTitle;
    if (!url.empty())
        line += " <" + url + ">";
    if (options.dates && !added.empty())
        line += " added=" + added + " modified=" + modified;
    if (!keyword.empty())
        line += " keyword=" + keyword;
    if (options.tags && !tags.empty())
        line += " tags=" + tags;
    return line;
}

}  // namespace

// Walks the tree depth first with a stack of its own instead of recursion. Node 0 has to exist but
// gets no line; its children are level 0.
std::vector<std::string> Outline(const FirefoxTree& tree, OutlineOptions options)
{
    std::vector<std::string> lines;
    std::vector<std::pair<uint32, uint32>> pending;
    const auto& top = tree.nodes.at(0).children;
    // The stack hands back the last pushed first, so children are pushed in reverse to come out in
    // their real order.
    for (auto child = top.rbegin(); child != top.rend(); ++child)
        pending.emplace_back(*child, 0);
    while (!pending.empty()) {
        // The pair is copied, because a reference would dangle after the pop.
        const auto [index, level] = pending.back();
        pending.pop_back();
        const FirefoxNode& node = tree.nodes[index];
        if (node.kind == FirefoxNode::kSeparator) {
            lines.push_back(std::string(2 * level, ' ') + "--");
            continue;
        }
        // The menu is the export's top list, which carries no dates.
        const bool menu = node.guid == "menu________";
        lines.push_back(Line(level, (node.kind == FirefoxNode::kFolder ? "D " : "B ") + node.title,
            node.url, menu ? "" : Seconds(node.dateAdded), Seconds(node.lastModified), node.keyword,
            Joined(node.tags), options));
        for (auto child = node.children.rbegin(); child != node.children.rend(); ++child)
            pending.emplace_back(*child, level + 1);
    }
    return lines;
}

// The export lists the menu's contents at its top level, while the tree has a menu folder around
// them. So a menu line is supplied and those entries move one level down: level 0 becomes 1. The
// toolbar and unfiled folders keep their levels and are collected apart.
std::vector<std::string> OutlineOfFirefoxHtml(const std::string& path, OutlineOptions options)
{
    std::vector<NetscapeEntry> entries;
    EXPECT_TRUE(ReadNetscapeEntries(ReadWhole(path), &entries)) << path;
    std::vector<std::string> menu { "D Bookmarks Menu" }, marked;
    bool inMarked = false;
    for (const NetscapeEntry& entry : entries) {
        // Only a top-level entry changes the flag, so everything nested below a marked folder goes
        // to the same list as that folder.
        if (entry.level == 0) {
            inMarked = entry.kind == NetscapeEntry::kFolder
                && (!entry.Attribute("PERSONAL_TOOLBAR_FOLDER").empty()
                    || !entry.Attribute("UNFILED_BOOKMARKS_FOLDER").empty());
        }
        const uint32 level = inMarked ? entry.level : entry.level + 1;
        std::string line;
        if (entry.kind == NetscapeEntry::kSeparator)
            line = std::string(2 * level, ' ') + "--";
        else
            line = Line(level, (entry.kind == NetscapeEntry::kFolder ? "D " : "B ") + entry.title,
                entry.url, entry.Attribute("ADD_DATE"), entry.Attribute("LAST_MODIFIED"),
                entry.Attribute("SHORTCUTURL"), entry.Attribute("TAGS"), options);
        (inMarked ? marked : menu).push_back(line);
    }
    // Marked folders may stand between menu entries in the file, but their lines follow the whole
    // menu here.
    menu.insert(menu.end(), marked.begin(), marked.end());
    return menu;
}

std::string FirstDifference(
    const std::vector<std::string>& got, const std::vector<std::string>& expected)
{
    for (size_t line = 0; line < std::max(got.size(), expected.size()); line++) {
        const std::string a = line < got.size() ? got[line] : "(nothing)";
        const std::string b = line < expected.size() ? expected[line] : "(nothing)";
        if (a != b)
            return "line " + std::to_string(line + 1) + ":\n  got:      " + a
                + "\n  expected: " + b;
    }
    return "";
}

// Keeps the file's order and levels but drops separators. Dates stay as the attribute text,
// unconverted, and tags are not carried over.
std::vector<FirefoxEntry> EntriesOfHtml(const std::string& path)
{
    std::vector<NetscapeEntry> read;
    EXPECT_TRUE(ReadNetscapeEntries(ReadWhole(path), &read)) << path;
    std::vector<FirefoxEntry> entries;
    for (const NetscapeEntry& entry : read) {
        if (entry.kind == NetscapeEntry::kSeparator)
            continue;
        FirefoxEntry incoming;
        incoming.isDir = entry.kind == NetscapeEntry::kFolder;
        incoming.level = entry.level;
        incoming.title = entry.title;
        incoming.url = entry.url;
        incoming.description = entry.description;
        incoming.addDate = entry.Attribute("ADD_DATE");
        incoming.lastModified = entry.Attribute("LAST_MODIFIED");
        incoming.lastVisit = entry.Attribute("LAST_VISIT");
        incoming.keyword = entry.Attribute("SHORTCUTURL");
        entries.push_back(std::move(incoming));
    }
    return entries;
}

}  // namespace gftest
