/*
 * Reads a bookmark tree of any shape into a BareTree, reaching its folders and files by full path.
 * Each thread takes a folder from the queue, lists it and reads its files without a lock, then
 * adds the results to the shared tree in one locked step that also numbers and queues the
 * subfolders. A folder therefore gets its index before anything in it is read. The order of
 * entries varies with the threads, but the indices always fit together.
 */
#include "BareStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include <AttrName.h>

#include "WalkQueue.h"

namespace {

struct Folder {
    std::string relative;  // "" for the root
    int32 index;           // in BareTree::folders, -1 for the root
};

// The root, the kind and the attribute names are fixed before the helpers start, so they are read
// without the lock.
struct Reader {
    std::string root;
    BareKind kind;
    std::string urlName = attr_name::ToXattr("META:url");
    std::string titleName = attr_name::ToXattr("META:title");
    WalkQueue<Folder> queue;

    std::mutex mutex;  // guards everything below
    BareTree tree;
    std::string error;

    void Fail(const std::string& what)
    {
        std::lock_guard lock(mutex);
        if (error.empty())
            error = what;
    }

    // The attribute's text up to its NUL; false if it cannot be read.
    static bool ReadText(const std::string& path, const std::string& name, std::string* text)
    {
        char value[256];
        const ssize_t length = getxattr(path.c_str(), name.c_str(), value, sizeof(value));
        if (length < 0)
            return false;
        text->assign(value, strnlen(value, static_cast<size_t>(length)));
        return true;
    }

    // Gives false if either text is missing, in which case the bookmark may be half filled. The
    // title comes from an attribute or, for the other kind, from the file name.
    bool ReadFile(const std::string& path, const char* name, BareTree::Bookmark* bookmark)
    {
        if (kind == BareKind::NetPositive)
            return ReadText(path, urlName, &bookmark->url)
                && ReadText(path, titleName, &bookmark->title);
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        char content[1024];
        const ssize_t length = read(fd, content, sizeof(content));
        // All that follows works on the buffer, so the early returns have no descriptor to close.
        close(fd);
        if (length <= 0)
            return false;
        // Searched by length because the buffer is not NUL-terminated.
        const char* key
            = static_cast<const char*>(memmem(content, static_cast<size_t>(length), "URL=", 4));
        if (key == nullptr)
            return false;
        const char* end = content + length;
        const char* cursor = key + 4;
        while (cursor < end && *cursor >= 0x20 && *cursor <= 0x7E)
            cursor++;
        bookmark->url.assign(key + 4, cursor);
        const size_t nameLength = std::strlen(name);
        // "Maps.url" gives "Maps"; a name under four characters is kept as it is.
        bookmark->title.assign(name, nameLength >= 4 ? nameLength - 4 : nameLength);
        return true;
    }

    void List(const Folder& folder)
    {
        const std::string base = folder.relative.empty() ? root : root + "/" + folder.relative;
        DIR* directory = opendir(base.c_str());
        if (directory == nullptr) {
            // Only this folder's contents are lost: its entry in the tree stays, and the other
            // folders are still read.
            Fail("cannot list " + base + ": " + std::strerror(errno));
            return;
        }
        std::vector<BareTree::Bookmark> found;
        std::vector<std::string> subfolders;
        while (const dirent* entry = readdir(directory)) {
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
                continue;
            const std::string relative
                = folder.relative.empty() ? name : folder.relative + "/" + name;
            if (entry->d_type == DT_DIR) {
                subfolders.push_back(relative);
            } else if (entry->d_type == DT_REG) {
                BareTree::Bookmark bookmark { folder.index, {}, {} };
                if (!ReadFile(root + "/" + relative, name, &bookmark))
                    Fail("cannot read " + root + "/" + relative);
                // Kept after a failed read as well, so each regular file has its entry.
                found.push_back(std::move(bookmark));
            }
        }
        closedir(directory);

        // Held to the end of the function, because taking the size as an index and appending the
        // folder must be one step. With 5 folders present the next gets index 5; without the lock
        // two threads could both take 5.
        std::lock_guard lock(mutex);
        for (BareTree::Bookmark& bookmark : found)
            tree.bookmarks.push_back(std::move(bookmark));
        for (std::string& relative : subfolders) {
            const int32 index = static_cast<int32>(tree.folders.size());
            tree.folders.push_back(relative);
            // The path is moved only now, after the tree has received its copy.
            queue.Add({ std::move(relative), index });
        }
    }

    void Work()
    {
        Folder folder;
        while (queue.Take(&folder)) {
            List(folder);
            queue.Done();
        }
    }
};

}  // namespace

std::string ReadBareStore(const std::string& root, BareKind kind, int32 threads, BareTree* tree)
{
    Reader reader;
    reader.root = root;
    reader.kind = kind;
    // The root has no entry in the folder list, so its bookmarks carry -1.
    reader.queue.Add({ "", -1 });
    std::vector<std::thread> workers;
    for (int32 i = 1; i < threads; i++)
        workers.emplace_back([&reader] { reader.Work(); });
    reader.Work();
    // The tree is moved out after this, when no thread can touch it any more.
    for (std::thread& worker : workers)
        worker.join();
    *tree = std::move(reader.tree);
    return reader.error;
}
