/*
 * Writes a BareTree below an existing root by full paths, spreading the work over threads. Folders
 * are handled in rounds by depth, and a round is finished before the next begins, so mkdir does
 * not run ahead of the parent's creation. Within a round the threads first make the folders and
 * write up to 1000 bookmarks in each, then share the remaining pieces of the larger ones, so that
 * one huge folder does not keep a single thread busy. A failure does not stop the rest; the first
 * one is returned.
 */
#include "BareStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include <AttrName.h>

namespace {

struct Attribute {
    std::string name;   // as an extended attribute
    std::string value;  // written with its NUL, as the conversion writes it
};

// The conversion's file name for a title: no '/', '\' or ':' in it, and for
// Explorer no '*' and the ".url" behind. (The generated stores hold no clashes.)
std::string FileName(const std::string& title, BareKind kind)
{
    // One character replaces one, so "a/b:c*" becomes "a%b;c+.url" for Explorer and "a%b;c*"
    // otherwise.
    std::string name = title;
    for (char& byte : name) {
        if (byte == '/')
            byte = '%';
        else if (byte == '\\')
            byte = '`';
        else if (byte == ':')
            byte = ';';
        else if (byte == '*' && kind == BareKind::Explorer)
            byte = '+';
    }
    return kind == BareKind::Explorer ? name + ".url" : name;
}

// Everything but the error text is set before the threads start and only read by them; the mutex
// is there for the error.
struct Writer {
    std::string root;
    BareKind kind;
    const BareTree* tree;
    std::vector<std::vector<int32>> bookmarksOf;  // by folder index + 1 (0: the root)
    std::string typeName = attr_name::ToXattr("BEOS:TYPE");
    std::string appName = attr_name::ToXattr("BEOS:PREF_APP");
    std::string urlName = attr_name::ToXattr("META:url");
    std::string titleName = attr_name::ToXattr("META:title");

    std::mutex mutex;
    std::string error;

    void Fail(const std::string& what, const std::string& path)
    {
        // Built from the calling thread's errno before waiting for the lock.
        const std::string text = what + " " + path + ": " + std::strerror(errno);
        std::lock_guard lock(mutex);
        if (error.empty())
            error = text;
    }

    bool SetText(int fd, const std::string& name, const std::string& value)
    {
        // The extra byte is the NUL that c_str() provides.
        return fsetxattr(fd, name.c_str(), value.c_str(), value.size() + 1, 0) == 0;
    }

    void WriteBookmark(const std::string& folder, const BareTree::Bookmark& bookmark)
    {
        const std::string path = folder + "/" + FileName(bookmark.title, kind);
        // An existing file is a failure and stays as it was.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            Fail("cannot create", path);
            return;
        }
        bool written;
        if (kind == BareKind::Explorer) {
            const std::string content = "[InternetShortcut]\t\nURL=" + bookmark.url + "\t\n";
            // A short write counts as failed; the rest is not tried again.
            written
                = write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
        } else {
            // The first attribute that fails ends the sequence, and the file stays behind with
            // those already set.
            written = SetText(fd, typeName, "application/x-vnd.Be-bookmark")
                && SetText(fd, appName, "application/x-vnd.Be-NPOS")
                && SetText(fd, urlName, bookmark.url) && SetText(fd, titleName, bookmark.title);
        }
        if (!written)
            Fail("cannot write", path);
        close(fd);
    }

    std::string PathOf(int32 index) const
    {
        return index >= 0 ? root + "/" + tree->folders[static_cast<size_t>(index)] : root;
    }

    // index -1 is the root, which exists already. A folder of many bookmarks
    // has only its first piece written here.
    void WriteFolder(int32 index)
    {
        const std::string path = PathOf(index);
        // A folder that is already there is an error too, and its first piece is then skipped.
        if (index >= 0 && mkdir(path.c_str(), 0755) != 0) {
            Fail("cannot create", path);
            return;
        }
        WritePiece(index, 0);
    }

    // Needs the folder to exist. Of 2500 bookmarks, piece 0 covers positions 0 to 999, piece 1
    // covers 1000 to 1999, and piece 2 ends at 2500, the smaller of 2500 and 3000. An empty folder
    // gives an end of 0 and writes nothing.
    void WritePiece(int32 index, size_t piece)
    {
        const std::string path = PathOf(index);
        const std::vector<int32>& bookmarks = bookmarksOf[static_cast<size_t>(index + 1)];
        const size_t end = std::min(bookmarks.size(), (piece + 1) * kPiece);
        for (size_t i = piece * kPiece; i < end; i++)
            WriteBookmark(path, tree->bookmarks[static_cast<size_t>(bookmarks[i])]);
    }

    // The bookmarks of one folder are written on several threads in pieces of this many.
    static constexpr size_t kPiece = 1000;
};

int32 Depth(const std::string& relative)
{
    // "a" has depth 0 and "a/b" has depth 1.
    return static_cast<int32>(std::count(relative.begin(), relative.end(), '/'));
}

}  // namespace

std::string WriteBareStore(
    const std::string& root, BareKind kind, const BareTree& tree, int32 threads)
{
    Writer writer;
    writer.root = root;
    writer.kind = kind;
    writer.tree = &tree;
    // One slot more than there are folders, because index -1 is shifted to 0.
    writer.bookmarksOf.resize(tree.folders.size() + 1);
    for (size_t i = 0; i < tree.bookmarks.size(); i++)
        writer.bookmarksOf[static_cast<size_t>(tree.bookmarks[i].folder + 1)].push_back(
            static_cast<int32>(i));

    // Rounds of folders whose parents all exist: the root, then depth 0, 1, ...
    std::vector<std::vector<int32>> rounds(1, std::vector<int32> { -1 });
    for (size_t i = 0; i < tree.folders.size(); i++) {
        // Round 0 belongs to the root, so "a" goes into round 1 and "a/b" into round 2. The folder
        // list itself may be in any order.
        const size_t round = static_cast<size_t>(Depth(tree.folders[i])) + 1;
        if (rounds.size() <= round)
            rounds.resize(round + 1);
        rounds[round].push_back(static_cast<int32>(i));
    }
    // Runs each(i) once for every i below count and returns when all are done. That wait is what
    // separates the rounds, and it keeps the locals used by the helpers alive.
    auto share = [threads](size_t count, const std::function<void(size_t)>& each) {
        if (count == 0)
            return;
        std::atomic<size_t> next { 0 };
        auto work = [&] {
            // The atomic increment gives every index to exactly one thread, and a thread with
            // short tasks simply takes more of them.
            for (size_t i = next++; i < count; i = next++)
                each(i);
        };
        std::vector<std::thread> workers;
        // No more threads than tasks: 8 threads and 3 tasks make 2 helpers beside the caller. A
        // thread count below 1 is taken as 1, and count is at least 1 here, so the subtraction
        // cannot wrap.
        const size_t helpers
            = std::min<size_t>(static_cast<size_t>(std::max(threads, 1)), count) - 1;
        for (size_t i = 0; i < helpers; i++)
            workers.emplace_back(work);
        work();
        for (std::thread& worker : workers)
            worker.join();
    };
    for (const std::vector<int32>& round : rounds) {
        if (round.empty())
            continue;
        share(round.size(), [&](size_t i) { writer.WriteFolder(round[i]); });
        // The further pieces of the round's large folders, once those exist.
        std::vector<std::pair<int32, size_t>> pieces;
        for (int32 index : round) {
            const size_t count = writer.bookmarksOf[static_cast<size_t>(index + 1)].size();
            // Starts at 1 because WriteFolder wrote piece 0. A folder of 2500 adds pieces 1 and 2,
            // one of exactly 1000 adds none.
            for (size_t piece = 1; piece * Writer::kPiece < count; piece++)
                pieces.emplace_back(index, piece);
        }
        share(
            pieces.size(), [&](size_t i) { writer.WritePiece(pieces[i].first, pieces[i].second); });
    }
    return writer.error;
}
