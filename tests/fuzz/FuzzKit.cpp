#include "FuzzKit.h"

#include <CapturedStdout.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include <Bookmark.h>
#include <BookmarkHandler.h>

namespace gftest {

namespace {

// Made on first use and never destroyed: alerts and output may still come
// while the process exits.
ToldAlerts& Log()
{
    static ToldAlerts* log = [] {
        auto* made = new ToldAlerts();
        set_alert_sink(made);
        return made;
    }();
    return *log;
}

CapturedStdout& Output()
{
    static CapturedStdout* output = [] {
        auto* made = new CapturedStdout();
        // Its file goes with the capture, when the fuzzer ends the process.
        atexit([] { Output().Take(); });
        return made;
    }();
    return *output;
}

}  // namespace

void Fail(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    fputs("INVARIANT BROKEN: ", stderr);
    vfprintf(stderr, format, arguments);
    fputc('\n', stderr);
    va_end(arguments);
    abort();
}

const std::string& ScratchFolder()
{
    // Never destroyed: the exit handler that removes it runs after static destructors.
    static const std::string* folder = [] {
        // Beside the running binary, so that a copy of it runs in a tree of its own.
        std::error_code found;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", found);
        if (found)
            Fail("cannot tell where this program is: %s", found.message().c_str());
        const std::filesystem::path path
            = self.parent_path() / "tmp" / ("run-" + std::to_string(getpid()));
        std::error_code error;
        std::filesystem::remove_all(path, error);
        std::filesystem::create_directories(path, error);
        if (error)
            Fail("cannot make %s: %s", path.c_str(), error.message().c_str());
        auto* made = new std::string(std::filesystem::canonical(path).string());
        atexit([] { std::filesystem::remove_all(ScratchFolder()); });
        return made;
    }();
    return *folder;
}

const std::vector<ToldAlert>& Alerts()
{
    return Log().seen;
}

void ClearAlerts()
{
    Log().seen.clear();
}

std::string TakeOutput()
{
    return Output().Drain();
}

void ResetRecords()
{
    if (BookHandler == nullptr)
        BookHandler = new BookmarkHandler();
    BList& records = BookHandler->bookmarks;
    for (int32 i = 0; i < records.CountItems(); i++)
        delete static_cast<Bookmark*>(records.ItemAt(i));
    records.MakeEmpty();
    BookHandler->urlCount = 0;
    BookHandler->dirCount = 0;
}

void WriteWholeFile(const std::string& path, const void* bytes, size_t size)
{
    // Overwritten in place and then cut, never cut to nothing first: ext4 forces a
    // file truncated to zero out to disk on close, which would cost each run a write.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        Fail("cannot write %s: %s", path.c_str(), strerror(errno));
    const char* next = static_cast<const char*>(bytes);
    for (size_t done = 0; done < size;) {
        const ssize_t written = pwrite(fd, next + done, size - done, static_cast<off_t>(done));
        if (written <= 0)
            Fail("cannot write %s: %s", path.c_str(), strerror(errno));
        done += static_cast<size_t>(written);
    }
    if (ftruncate(fd, static_cast<off_t>(size)) != 0)
        Fail("cannot cut %s: %s", path.c_str(), strerror(errno));
    close(fd);
}

void EmptyFolder(const std::string& folder)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        std::filesystem::remove_all(entry.path(), error);
    if (error)
        Fail("cannot empty %s: %s", folder.c_str(), error.message().c_str());
}

}  // namespace gftest
