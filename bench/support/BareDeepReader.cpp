/*
 * Counts the folders and bookmarks of a tree of any shape, reading each file's URL and title but
 * keeping only the totals. The queue holds open directory descriptors instead of paths: List takes
 * one over, opens the subfolders relative to it and queues them in turn. The calling thread and
 * its helpers all run Work until Take returns false. Totals and the first error are shared under
 * the mutex and read after the join.
 */
#include "BareDeepReader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <AttrName.h>

#include "WalkQueue.h"

namespace {

// The kind is set before the helpers start and only read after that. A descriptor in the queue
// belongs to the thread that takes it.
struct DeepReader {
    BareKind kind;
    std::string urlName = attr_name::ToXattr("META:url");
    std::string titleName = attr_name::ToXattr("META:title");
    WalkQueue<int> queue;

    std::mutex mutex;  // guards everything below
    BareCounts counts;
    std::string error;

    void Fail(const std::string& what)
    {
        std::lock_guard lock(mutex);
        if (error.empty())
            error = what;
    }

    static bool ReadText(int fd, const std::string& name, std::string* text)
    {
        // A longer attribute fails the read instead of being cut.
        char value[256];
        const ssize_t length = fgetxattr(fd, name.c_str(), value, sizeof(value));
        if (length < 0)
            return false;
        text->assign(value, strnlen(value, static_cast<size_t>(length)));
        return true;
    }

    bool ReadFile(int folder, const char* name, BareTree::Bookmark* bookmark)
    {
        // O_NONBLOCK keeps the open from waiting, should the name by now belong to a pipe.
        const int fd = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        bool read = false;
        if (kind == BareKind::NetPositive) {
            read = ReadText(fd, urlName, &bookmark->url)
                && ReadText(fd, titleName, &bookmark->title);
        } else {
            char content[1024];
            const ssize_t length = ::read(fd, content, sizeof(content));
            const char* key = length > 0
                ? static_cast<const char*>(memmem(content, static_cast<size_t>(length), "URL=", 4))
                : nullptr;
            if (key != nullptr) {
                const char* end = content + length;
                const char* cursor = key + 4;
                // Stops at the first byte outside printable ASCII or at the end of what was read,
                // so a URL running past 1024 bytes comes out shortened.
                while (cursor < end && *cursor >= 0x20 && *cursor <= 0x7E)
                    cursor++;
                bookmark->url.assign(key + 4, cursor);
                const size_t nameLength = std::strlen(name);
                bookmark->title.assign(name, nameLength >= 4 ? nameLength - 4 : nameLength);
                read = true;
            }
        }
        close(fd);
        return read;
    }

    // Takes over fd. Once fdopendir succeeds the stream owns it and closedir closes it; only the
    // failure path closes it by hand.
    void List(int fd)
    {
        DIR* directory = fdopendir(fd);
        if (directory == nullptr) {
            // The message is built before close, which could change errno.
            Fail(std::string("cannot list a folder: ") + std::strerror(errno));
            close(fd);
            return;
        }
        std::vector<BareTree::Bookmark> found;
        std::vector<int> subfolders;
        while (const dirent* entry = readdir(directory)) {
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            if (entry->d_type == DT_DIR) {
                // Opened while the parent still is, since fd is gone after closedir. These
                // descriptors then wait in the queue, which is why the number of open files can
                // grow large.
                const int sub = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (sub < 0)
                    Fail(std::string("cannot open folder ") + name + ": " + std::strerror(errno));
                else
                    subfolders.push_back(sub);
            } else if (entry->d_type == DT_REG) {
                // The folder index is a mere filler here, as only the number of bookmarks is used.
                BareTree::Bookmark bookmark { 0, {}, {} };
                if (!ReadFile(fd, name, &bookmark))
                    Fail(std::string("cannot read ") + name);
                // Counted even if the read failed; the error text tells of the failure.
                found.push_back(std::move(bookmark));
            }
        }
        closedir(directory);

        {
            std::lock_guard lock(mutex);
            // A folder is counted by its parent, so the root is left out: a root with two
            // subfolders and three files adds 2 and 3.
            counts.bookmarks += static_cast<int32>(found.size());
            counts.folders += static_cast<int32>(subfolders.size());
        }
        for (int sub : subfolders)
            queue.Add(sub);
    }

    void Work()
    {
        int fd;
        while (queue.Take(&fd)) {
            List(fd);
            // Called after List has queued the subfolders, so a folder is not reported done while
            // its children are still to be added.
            queue.Done();
        }
    }
};

}  // namespace

std::string ReadBareStoreByDescriptors(
    const std::string& root, BareKind kind, int32 threads, BareCounts* counts)
{
    // A wide tree has many folders opened and waiting at once.
    struct rlimit limit;
    // Raising the soft limit up to the hard one needs no privilege and lasts for the whole
    // process. If it fails the walk goes on, and a folder that cannot be opened is reported by
    // List.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    const int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return "cannot open " + root + ": " + std::strerror(errno);
    DeepReader reader;
    reader.kind = kind;
    reader.queue.Add(fd);
    std::vector<std::thread> workers;
    for (int32 i = 1; i < threads; i++)
        workers.emplace_back([&reader] { reader.Work(); });
    // The calling thread works too, so a count of 1 runs without helpers.
    reader.Work();
    for (std::thread& worker : workers)
        worker.join();
    *counts = reader.counts;
    return reader.error;
}
