/*
 * Finds a Chromium-family profile, reads its bookmarks, and merges new entries into them on disk.
 * DefaultChromiumProfile and ResolveChromiumProfile produce the three paths that the read, check
 * and write functions work from. A read goes from bytes through the JSON parser to a
 * ChromiumStore, which is then flattened into entries or merged with them. A write takes the file
 * lock first, then checks for a running browser, reads, merges, saves the backup and replaces the
 * file; that order is what keeps the old bookmarks recoverable. No state is kept between calls
 * except in the files themselves.
 */
#include "ChromiumProfile.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <rapidjson/document.h>

#include "ChromiumJson.h"
#include "FileStore.h"
#include "netscape/AtomicReplace.h"

namespace {

// Follows symbolic links, so a link to a folder counts as one. A path that cannot be examined
// gives false, whatever the reason.
bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The parent of a path, worked out from the text alone. Trailing slashes are skipped before the
// separating slash is searched for: "/a/b//" gives "/a", "/a" gives "/", and a bare "a" gives ".".
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_not_of('/') == std::string::npos
        ? std::string::npos
        : path.rfind('/', path.find_last_not_of('/'));
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Trimmed(std::string path)
{
    // Stops at one character, so that "/" stays the root and does not become an empty path.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// The file's bytes, or the system's reason it could not be read.
ChromiumResult ReadBytes(const std::string& path, std::string* bytes)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ChromiumResult::Failed(errno, "Cannot read " + path + ": " + strerror(errno) + ".");
    struct stat info;
    // The size is only a hint for one allocation; the loop below reads until the end whatever it
    // says. The padding is reserved too, so that the in-place parser need not grow the string.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        bytes->reserve(static_cast<size_t>(info.st_size) + kChromiumParsePadding);
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        // A signal arrived before any data was read; the read is simply repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // Saved first because close() may change errno, which both the status and the message
            // need.
            const int error = errno;
            close(fd);
            return ChromiumResult::Failed(
                error, "Cannot read " + path + ": " + strerror(error) + ".");
        }
        if (got == 0)
            break;
        bytes->append(buffer, static_cast<size_t>(got));
    }
    close(fd);
    return {};
}

// The profile "Local State" names as last used, else "Default"; a name that
// is no folder of the browser's is passed over.
std::string LastUsedProfile(const std::string& userData)
{
    // Each failure on the way, be it an unreadable file, broken JSON, or a missing or wrongly
    // typed member, falls through to "Default", so the caller always gets a name.
    std::string bytes;
    if (ReadBytes(userData + "/Local State", &bytes).Ok()) {
        rapidjson::Document state;
        // The iterative parser keeps its stack on the heap, so deeply nested JSON does not use up
        // the call stack.
        state.Parse<rapidjson::kParseIterativeFlag>(bytes.data(), bytes.size());
        const rapidjson::Value& top = state;
        if (!state.HasParseError() && top.IsObject()) {
            const auto profile = top.FindMember("profile");
            if (profile != top.MemberEnd() && profile->value.IsObject()) {
                const auto last = profile->value.FindMember("last_used");
                if (last != profile->value.MemberEnd() && last->value.IsString()) {
                    const std::string name(last->value.GetString(), last->value.GetStringLength());
                    // The name must be a single path component, so that the profile lies directly
                    // below userData.
                    if (!name.empty() && name.find('/') == std::string::npos && name != "."
                        && name != ".." && IsFolder(userData + "/" + name))
                        return name;
                }
            }
        }
    }
    return "Default";
}

ChromiumProfile InUserData(const std::string& userData, const std::string& name)
{
    return { userData, userData + "/" + name, userData + "/" + name + "/Bookmarks" };
}

}  // namespace

std::vector<std::string> ChromiumUserDataFolders(const std::string& home)
{
    // With "/" as home the base is empty, which gives "/.config/chromium" and not
    // "//.config/chromium".
    const std::string base = home == "/" ? std::string() : home;
    return {
        base + "/.config/chromium",
        base + "/.config/google-chrome",
        base + "/.config/microsoft-edge",
        base + "/.config/BraveSoftware/Brave-Browser",
        base + "/.config/vivaldi",
        base + "/.var/app/org.chromium.Chromium/config/chromium",
        base + "/.var/app/com.google.Chrome/config/google-chrome",
        base + "/.var/app/com.microsoft.Edge/config/microsoft-edge",
        base + "/.var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser",
        base + "/.var/app/com.vivaldi.Vivaldi/config/vivaldi",
        base + "/snap/chromium/common/chromium",
    };
}

// Only one profile is tried per browser. If that one has no Bookmarks file, the search moves on to
// the next browser, even where another profile of the same browser has one.
std::optional<ChromiumProfile> DefaultChromiumProfile(const std::string& home)
{
    for (const std::string& userData : ChromiumUserDataFolders(home)) {
        if (!IsFolder(userData))
            continue;
        ChromiumProfile profile = InUserData(userData, LastUsedProfile(userData));
        if (IsFile(profile.bookmarks))
            return profile;
    }
    return std::nullopt;
}

ChromiumResult ResolveChromiumProfile(const std::string& chosen, ChromiumProfile* profile)
{
    const std::string path = Trimmed(chosen);
    if (IsFolder(path)) {
        // A browser's folder holds "Local State", or in the first moments of a
        // start only its lock and its "Default" profile; any other folder is a
        // profile. Taken for a profile, a browser's folder would get a
        // Bookmarks file beside its profiles, its lock looked for one above.
        struct stat lock;
        const bool browserFolder = IsFile(path + "/Local State")
            || lstat((path + "/SingletonLock").c_str(), &lock) == 0 || IsFolder(path + "/Default");
        // A Bookmarks file directly inside outweighs the signs of a browser's folder: the folder
        // is then used as a profile itself.
        if (browserFolder && !IsFile(path + "/Bookmarks")) {
            *profile = InUserData(path, LastUsedProfile(path));
            return {};
        }
        *profile = { FolderOf(path), path, path + "/Bookmarks" };
        return {};
    }
    const std::string folder = FolderOf(path);
    // A Bookmarks file that does not exist yet is accepted by its name if its folder exists, since
    // a write can create it. For "/c/Default/Bookmarks" the profile is "/c/Default" and userData
    // is "/c".
    const bool named = path.size() >= 9 && path.compare(path.size() - 9, 9, "Bookmarks") == 0;
    if (IsFile(path) || (named && IsFolder(folder))) {
        *profile = { FolderOf(folder), folder, path };
        return {};
    }
    return ChromiumResult::Failed(B_ENTRY_NOT_FOUND,
        chosen + " is neither a Chromium profile folder nor its Bookmarks file.");
}

ChromiumResult CheckChromiumNotRunning(const ChromiumProfile& profile)
{
    const std::string lock = profile.userData + "/SingletonLock";
    struct stat info;
    // lstat, because the link's target is a text like "host-1234" and no real file; stat would
    // follow it and report that nothing is there.
    if (lstat(lock.c_str(), &info) != 0)
        return {};
    char target[PATH_MAX];
    // readlink adds no terminating zero, so the text is built below from the returned length.
    const ssize_t length = readlink(lock.c_str(), target, sizeof target - 1);
    const ChromiumResult running = ChromiumResult::Failed(B_BUSY,
        "The browser is running on " + profile.profile
            + ". Quit it first, then export again; nothing was written.");
    if (length < 0)
        return running;
    const std::string owner(target, static_cast<size_t>(length));
    // The last dash separates the pid, as a host name may hold dashes itself: "my-pc-4242" splits
    // into "my-pc" and "4242".
    const size_t dash = owner.rfind('-');
    char host[HOST_NAME_MAX + 1] = {};
    gethostname(host, sizeof host - 1);
    // A pid means something only on its own host, so a lock from elsewhere cannot be tested and
    // counts as held.
    if (dash == std::string::npos || owner.substr(0, dash) != host)
        return running;
    const std::string pid = owner.substr(dash + 1);
    // At most nine digits, so that the number fits a 32-bit pid_t and std::stol cannot throw. Any
    // other form counts as a running browser.
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid.size() > 9)
        return running;
    // A lock whose process is gone was left by a browser that crashed; the
    // browser itself takes such a lock over.
    if (kill(static_cast<pid_t>(std::stol(pid)), 0) != 0 && errno == ESRCH)
        return {};
    return running;
}

ChromiumResult ReadChromiumFile(const std::string& path, ChromiumStore* store)
{
    std::string bytes;
    ChromiumResult result = ReadBytes(path, &bytes);
    if (!result.Ok())
        return result;
    // The buffer is not needed after parsing, so the parser may spoil it.
    return ParseChromiumBookmarksInPlace(&bytes, path, store);
}

ChromiumResult ReadChromiumProfile(
    const ChromiumProfile& profile, std::vector<ChromiumEntry>* entries)
{
    // The entries are complete only when the result is Ok: if AccountBookmarks fails, those of
    // Bookmarks are already in the list.
    entries->clear();
    ChromiumStore store;
    ChromiumResult result = ReadChromiumFile(profile.bookmarks, &store);
    if (!result.Ok())
        return result;
    *entries = FlattenChromiumStore(std::move(store));
    const std::string account = profile.profile + "/AccountBookmarks";
    if (!IsFile(account))
        return {};
    ChromiumStore accountStore;
    result = ReadChromiumFile(account, &accountStore);
    if (!result.Ok())
        return result;
    std::vector<ChromiumEntry> more = FlattenChromiumStore(std::move(accountStore));
    entries->insert(
        entries->end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    return {};
}

ChromiumStore NewChromiumStore()
{
    ChromiumStore store;
    for (int r = 0; r < kRootCount; r++)
        store.roots[r].name = ChromiumRootTitle(static_cast<ChromiumRoot>(r));
    return store;
}

ChromiumResult LookIntoChromiumProfile(const ChromiumProfile& profile,
    const std::vector<ChromiumEntry>& entries, ChromiumMergeCounts* counts)
{
    ChromiumStore store = NewChromiumStore();
    if (IsFile(profile.bookmarks)) {
        // Parsing starts from a blank store, without the root titles set for a new profile.
        store = ChromiumStore();
        if (ChromiumResult result = ReadChromiumFile(profile.bookmarks, &store); !result.Ok())
            return result;
    }
    *counts = MergeIntoChromiumStore(&store, entries);
    return {};
}

ChromiumResult WriteChromiumProfile(const ChromiumProfile& profile,
    const std::vector<ChromiumEntry>& entries, ChromiumMergeCounts* counts)
{
    // Held until the replace below is done, so that two exports into one
    // profile take turns.
    const FileStoreLock lock(profile.bookmarks);
    // The lock is taken before the file is read, so that the merge starts from what an earlier
    // export left behind.
    if (lock.InitCheck() != B_OK) {
        return ChromiumResult::Failed(lock.InitCheck(),
            "An error occoured exporting " + profile.bookmarks + ":\n"
                + strerror(lock.InitCheck()));
    }
    ChromiumResult result = CheckChromiumNotRunning(profile);
    if (!result.Ok())
        return result;
    std::string old;
    ChromiumStore store;
    const bool replaces = IsFile(profile.bookmarks);
    if (replaces) {
        result = ReadBytes(profile.bookmarks, &old);
        // Parsed from the untouched string and not in place, because the same bytes are written
        // out below as the backup.
        if (result.Ok())
            result = ParseChromiumBookmarks(old, profile.bookmarks, &store);
        if (!result.Ok())
            return ChromiumResult::Failed(result.status, result.message + " Nothing was written.");
    } else {
        store = NewChromiumStore();
    }
    const ChromiumMergeCounts merged = MergeIntoChromiumStore(&store, entries);
    // Set before anything is written, so the counts are filled in even when a write below fails;
    // they tell of success only together with an Ok result.
    if (counts != nullptr)
        *counts = merged;
    const std::string bytes = EncodeChromiumBookmarks(store);
    if (replaces) {
        const std::string backup = profile.bookmarks + ".bak";
        // The backup must be in place before the Bookmarks file is touched. If it fails, the
        // function returns with the old file unchanged.
        if (const status_t status = ReplaceFileAtomically(backup, old); status != B_OK)
            return ChromiumResult::Failed(status,
                "Cannot keep the old bookmarks as " + backup + ": " + strerror(status)
                    + ". Nothing was written.");
    }
    if (const status_t status = ReplaceFileAtomically(profile.bookmarks, bytes); status != B_OK)
        return ChromiumResult::Failed(status,
            "Cannot write " + profile.bookmarks + ": " + strerror(status)
                + ". The old file is as it was.");
    // A new file is the user's alone, as Chromium makes it; a replaced one
    // kept its mode already.
    if (!replaces)
        chmod(profile.bookmarks.c_str(), 0600);
    return {};
}
