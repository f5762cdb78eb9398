#include "BareStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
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
        const std::string text = what + " " + path + ": " + std::strerror(errno);
        std::lock_guard lock(mutex);
        if (error.empty())
            error = text;
    }

    bool SetText(int fd, const std::string& name, const std::string& value)
    {
        return fsetxattr(fd, name.c_str(), value.c_str(), value.size() + 1, 0) == 0;
    }

    void WriteBookmark(const std::string& folder, const BareTree::Bookmark& bookmark)
    {
        const std::string path = folder + "/" + FileName(bookmark.title, kind);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            Fail("cannot create", path);
            return;
        }
        bool written;
        if (kind == BareKind::Explorer) {
            const std::string content = "[InternetShortcut]\t\nURL=" + bookmark.url + "\t\n";
            written
                = write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
        } else {
            written = SetText(fd, typeName, "application/x-vnd.Be-bookmark")
                && SetText(fd, appName, "application/x-vnd.Be-NPOS")
                && SetText(fd, urlName, bookmark.url) && SetText(fd, titleName, bookmark.title);
        }
        if (!written)
            Fail("cannot write", path);
        close(fd);
    }

    // index -1 is the root, which exists already.
    void WriteFolder(int32 index)
    {
        std::string path = root;
        if (index >= 0) {
            path += "/" + tree->folders[static_cast<size_t>(index)];
            if (mkdir(path.c_str(), 0755) != 0) {
                Fail("cannot create", path);
                return;
            }
        }
        for (int32 bookmark : bookmarksOf[static_cast<size_t>(index + 1)])
            WriteBookmark(path, tree->bookmarks[static_cast<size_t>(bookmark)]);
    }
};

int32 Depth(const std::string& relative)
{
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
    writer.bookmarksOf.resize(tree.folders.size() + 1);
    for (size_t i = 0; i < tree.bookmarks.size(); i++)
        writer.bookmarksOf[static_cast<size_t>(tree.bookmarks[i].folder + 1)].push_back(
            static_cast<int32>(i));

    // Rounds of folders whose parents all exist: the root, then depth 0, 1, ...
    std::vector<std::vector<int32>> rounds(1, std::vector<int32> { -1 });
    for (size_t i = 0; i < tree.folders.size(); i++) {
        const size_t round = static_cast<size_t>(Depth(tree.folders[i])) + 1;
        if (rounds.size() <= round)
            rounds.resize(round + 1);
        rounds[round].push_back(static_cast<int32>(i));
    }
    for (const std::vector<int32>& round : rounds) {
        if (round.empty())
            continue;
        std::atomic<size_t> next { 0 };
        auto work = [&] {
            for (size_t i = next++; i < round.size(); i = next++)
                writer.WriteFolder(round[i]);
        };
        std::vector<std::thread> workers;
        const size_t helpers
            = std::min<size_t>(static_cast<size_t>(std::max(threads, 1)), round.size()) - 1;
        for (size_t i = 0; i < helpers; i++)
            workers.emplace_back(work);
        work();
        for (std::thread& worker : workers)
            worker.join();
    }
    return writer.error;
}
