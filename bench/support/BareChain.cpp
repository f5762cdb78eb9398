/*
 * Reads or writes a bookmark store whose folders form one chain, working from open descriptors so
 * that depth never makes a path too long for the system. The calling thread goes down the chain
 * alone and hands each open folder, with its index, to Pieces, whose threads do the file work and
 * close the descriptor. Index -1 is the root and index i is the folder at tree.folders[i]. Work
 * goes on past a failed file, and the first failure text is returned. Finish has to come before
 * that return, because the helpers use the function's locals by reference.
 */
#include "BareStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <AttrName.h>

namespace {

// Folders handed from the thread that goes down the chain to the threads that
// read or write their files; each folder's descriptor goes with it.
class Pieces {
public:
    using Work = std::function<void(int fd, int32 folder, std::vector<std::string>& files)>;

    // The calling thread counts as one, so 4 starts three helpers, while 1 or less starts none.
    // The helpers start in the body, when the mutex, queue and flag they use are already
    // constructed.
    Pieces(int32 threads, Work work) : fWork(std::move(work))
    {
        for (int32 i = 1; i < threads; i++)
            fThreads.emplace_back([this] { Run(); });
    }

    // Without helpers the piece is done here, at once.
    void Add(int fd, int32 folder, std::vector<std::string> files = {})
    {
        if (fThreads.empty()) {
            fWork(fd, folder, files);
            return;
        }
        {
            std::lock_guard lock(fMutex);
            fQueue.push_back({ fd, folder, std::move(files) });
        }
        // The lock is released first, so the woken helper does not run straight into a held mutex.
        fQueued.notify_one();
    }

    // Lets the helpers empty the queue and waits for them. It must run before the object goes
    // away, since destroying a thread that was not joined ends the program, and no Add may follow
    // it.
    void Finish()
    {
        {
            std::lock_guard lock(fMutex);
            fDone = true;
        }
        fQueued.notify_all();
        for (std::thread& thread : fThreads)
            thread.join();
        fThreads.clear();
    }

private:
    void Run()
    {
        for (;;) {
            Piece piece;
            {
                std::unique_lock lock(fMutex);
                // The condition is tested under the lock before sleeping, so a piece or the end
                // signal that came earlier is not missed.
                fQueued.wait(lock, [this] { return fDone || !fQueue.empty(); });
                // An empty queue here means that fDone is set. Testing the queue rather than the
                // flag makes sure that waiting pieces are still worked off.
                if (fQueue.empty())
                    return;
                piece = std::move(fQueue.front());
                fQueue.pop_front();
            }
            // The lock is gone by now, which is what lets several folders be handled at the same
            // time.
            fWork(piece.fd, piece.folder, piece.files);
        }
    }

    struct Piece {
        int fd;
        int32 folder;
        std::vector<std::string> files;
    };

    Work fWork;
    std::mutex fMutex;
    std::condition_variable fQueued;
    std::deque<Piece> fQueue;
    bool fDone = false;
    std::vector<std::thread> fThreads;
};

struct Failure {
    std::mutex mutex;
    std::string text;

    void Set(const std::string& what, const std::string& name)
    {
        // The text is built from this thread's own errno before the lock is taken; later failures
        // are dropped.
        const std::string line = what + " " + name + ": " + std::strerror(errno);
        std::lock_guard lock(mutex);
        if (text.empty())
            text = line;
    }
};

std::string Leaf(const std::string& relative)
{
    // "a/b/c" gives "c", and a name without a slash comes back whole.
    const size_t slash = relative.rfind('/');
    return slash == std::string::npos ? relative : relative.substr(slash + 1);
}

// A value over 256 bytes makes the call fail and counts as unreadable. The text ends at the first
// NUL or at the length read, so a value stored without a NUL stays within the buffer.
bool ReadText(int fd, const std::string& name, std::string* text)
{
    char value[256];
    const ssize_t length = fgetxattr(fd, name.c_str(), value, sizeof(value));
    if (length < 0)
        return false;
    text->assign(value, strnlen(value, static_cast<size_t>(length)));
    return true;
}

}  // namespace

std::string ReadBareChain(const std::string& root, BareKind kind, int32 threads, BareTree* tree)
{
    const std::string urlName = attr_name::ToXattr("META:url");
    const std::string titleName = attr_name::ToXattr("META:title");
    Failure failure;
    std::mutex found;
    // Takes over fd and closes it. The bookmarks are gathered locally and appended under one short
    // lock, so those of a folder stay together while the order of the folders depends on the
    // threads.
    auto readFiles = [&](int fd, int32 folder, std::vector<std::string>& files) {
        std::vector<BareTree::Bookmark> bookmarks;
        for (const std::string& name : files) {
            const int file = openat(fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            BareTree::Bookmark bookmark { folder, {}, {} };
            bool read = file >= 0;
            if (read && kind == BareKind::NetPositive) {
                read = ReadText(file, urlName, &bookmark.url)
                    && ReadText(file, titleName, &bookmark.title);
            } else if (read) {
                char content[1024];
                const ssize_t length = ::read(file, content, sizeof(content));
                // The buffer has no NUL at its end, hence a search by length. A key that is not
                // within the first 1024 bytes is not found.
                const char* key = length > 0 ? static_cast<const char*>(
                                      memmem(content, static_cast<size_t>(length), "URL=", 4))
                                             : nullptr;
                read = key != nullptr;
                if (read) {
                    const char* end = content + length;
                    const char* cursor = key + 4;
                    while (cursor < end && *cursor >= 0x20 && *cursor <= 0x7E)
                        cursor++;
                    bookmark.url.assign(key + 4, cursor);
                    // Drops the four characters of the ending, so "News.url" becomes "News"; a
                    // name shorter than four is kept whole.
                    bookmark.title.assign(
                        name, 0, name.size() >= 4 ? name.size() - 4 : name.size());
                }
            }
            if (file >= 0)
                close(file);
            if (!read)
                failure.Set("cannot read", name);
            // A file that could not be read still gets an entry, perhaps with empty texts, so the
            // number of bookmarks matches the number of files.
            bookmarks.push_back(std::move(bookmark));
        }
        close(fd);
        std::lock_guard lock(found);
        for (BareTree::Bookmark& bookmark : bookmarks)
            tree->bookmarks.push_back(std::move(bookmark));
    };
    Pieces pieces(threads, readFiles);
    // Down the chain: each folder listed once, its one subfolder opened below it.
    int folder = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string relative;
    // The index runs along with tree->folders: the root is handed over as -1, then "a" is pushed
    // as entry 0 and handed over as 0, and "a/b" follows as 1.
    for (int32 index = -1; folder >= 0; index++) {
        // closedir closes the descriptor it was given, so the listing gets a duplicate; the
        // folder's own is still needed for openat and for the files.
        DIR* listing = fdopendir(fcntl(folder, F_DUPFD_CLOEXEC, 0));
        std::string below;
        std::vector<std::string> files;
        while (const dirent* entry = listing != nullptr ? readdir(listing) : nullptr) {
            if (entry->d_type == DT_REG)
                files.emplace_back(entry->d_name);
            else if (entry->d_type == DT_DIR && std::strcmp(entry->d_name, ".") != 0
                && std::strcmp(entry->d_name, "..") != 0)
                below = entry->d_name;
        }
        // The subfolder has to be opened before Add, which gives the folder's descriptor away: a
        // helper may close it at any moment after that.
        const int next = below.empty()
            ? -1
            : openat(folder, below.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (listing != nullptr)
            closedir(listing);
        pieces.Add(folder, index, std::move(files));
        if (!below.empty()) {
            relative = relative.empty() ? below : relative + "/" + below;
            tree->folders.push_back(relative);
        }
        folder = next;
    }
    // After the join no helper writes to the tree or the failure text, so the text can be read
    // without its lock.
    pieces.Finish();
    return failure.text;
}

std::string WriteBareChain(
    const std::string& root, BareKind kind, const BareTree& tree, int32 threads)
{
    // In the same order as the values in writeFiles, which pairs the two by position.
    const std::string names[]
        = { attr_name::ToXattr("BEOS:TYPE"), attr_name::ToXattr("BEOS:PREF_APP"),
              attr_name::ToXattr("META:url"), attr_name::ToXattr("META:title") };
    // Slot 0 is the root and slot i + 1 is folder i, so a bookmark with folder 2 goes into slot 3.
    // The lists are complete before a thread starts and are only read from then on.
    std::vector<std::vector<int32>> bookmarksOf(tree.folders.size() + 1);
    for (size_t i = 0; i < tree.bookmarks.size(); i++)
        bookmarksOf[static_cast<size_t>(tree.bookmarks[i].folder + 1)].push_back(
            static_cast<int32>(i));
    Failure failure;
    auto writeFiles = [&](int fd, int32 folder, std::vector<std::string>&) {
        for (int32 index : bookmarksOf[static_cast<size_t>(folder + 1)]) {
            const BareTree::Bookmark& bookmark = tree.bookmarks[static_cast<size_t>(index)];
            std::string name = bookmark.title;
            // A slash would be taken for a path separator: "AC/DC" is written as "AC%DC".
            for (char& byte : name) {
                if (byte == '/')
                    byte = '%';
            }
            if (kind == BareKind::Explorer)
                name += ".url";
            // With O_EXCL a second bookmark of the same name in a folder is reported as a failure
            // and does not overwrite the first.
            const int file
                = openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (file < 0) {
                failure.Set("cannot create", name);
                continue;
            }
            bool written;
            if (kind == BareKind::Explorer) {
                // The tab behind the URL is where the reader's scan stops.
                const std::string content = "[InternetShortcut]\t\nURL=" + bookmark.url + "\t\n";
                written = write(file, content.data(), content.size())
                    == static_cast<ssize_t>(content.size());
            } else {
                const std::string values[] = { "application/x-vnd.Be-bookmark",
                    "application/x-vnd.Be-NPOS", bookmark.url, bookmark.title };
                written = true;
                // Stops at the first failure, so the remaining attributes are not set. The size
                // takes in the closing NUL: a URL of 9 characters is stored as 10 bytes.
                for (size_t k = 0; k < 4 && written; k++)
                    written = fsetxattr(file, names[k].c_str(), values[k].c_str(),
                                  values[k].size() + 1, 0)
                        == 0;
            }
            if (!written)
                failure.Set("cannot write", name);
            close(file);
        }
        close(fd);
    };
    Pieces pieces(threads, writeFiles);
    int folder = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // With folders "a" and "a/b", the root makes "a", index 0 makes "b", and index 1 makes
    // nothing, so next stays -1 and the loop ends.
    for (int32 index = -1; folder >= 0 && index < static_cast<int32>(tree.folders.size());
         index++) {
        int next = -1;
        if (index + 1 < static_cast<int32>(tree.folders.size())) {
            // The last name is enough because the parent is already open. This relies on each
            // folder in the list being the child of the one before it.
            const std::string leaf = Leaf(tree.folders[static_cast<size_t>(index + 1)]);
            // A folder that exists already is a failure too. The chain then ends here, though the
            // current folder's bookmarks are still written.
            if (mkdirat(folder, leaf.c_str(), 0755) != 0)
                failure.Set("cannot create", leaf);
            else
                next = openat(folder, leaf.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
        pieces.Add(folder, index);
        folder = next;
    }
    pieces.Finish();
    return failure.text;
}
