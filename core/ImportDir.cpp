#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <linux/magic.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <vector>

#include <Directory.h>
#include <Entry.h>
#include <Path.h>

#include "Alerts.h"
#include "DirList.h"
#include "FolderWalks.h"
#include "ImportExportHandler.h"
#include "OrderedTasks.h"
#include "TaskPool.h"

namespace {

// Room for a full path and the fixed text around it; snprintf cuts the rest.
using AlertText = char[1024 + PATH_MAX];

ImportWalkEntry currentEntry = { nullptr, nullptr };

// Sets the entry in hand for the handler for one call, and clears it after.
class HandingOver {
public:
    HandingOver(const BDirectory* folder, const char* name) { currentEntry = { folder, name }; }
    ~HandingOver() { currentEntry = { nullptr, nullptr }; }
    HandingOver(const HandingOver&) = delete;
    HandingOver& operator=(const HandingOver&) = delete;
};

// Entries of one folder whose files are read ahead of the walk; enough to keep
// the workers busy, few enough that a folder of any size costs little memory.
constexpr size_t kReadAhead = 64;

// One entry of a folder's listing, with its lstat and, for a plain file, what
// the handler read of it; or the listing's failure at that place.
struct Listed {
    status_t listing = B_OK;
    std::string name;
    std::string path;
    status_t statResult = B_OK;
    struct stat status {};
    std::unique_ptr<BookmarkRead> read;
};

// One folder being walked: open, with its listing and the level of its entries.
struct Frame {
    std::unique_ptr<BDirectory> folder;
    std::string path;  // its real path
    uint32 level;
    // With worker threads: the entries listed and handed to them, taken back
    // in the listing's order. Last, so that it lets go of them before the
    // folder closes.
    bool listed = false;
    std::optional<Listed> taken;
    std::unique_ptr<OrderedTasks<Listed>> ahead;
};

// A walk this deep holds one descriptor per level: the soft limit goes up to the hard one.
void AllowManyDescriptors()
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// File systems that show the running system rather than stored files: a
// link into one leads out of the bookmarks.
bool IsVirtualFileSystem(const char* path)
{
    struct statfs info;
    if (statfs(path, &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case PSTOREFS_MAGIC:
    case BPF_FS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case EFIVARFS_MAGIC:
    case BINFMTFS_MAGIC:
    case 0x62656570:  // configfs
    case 0x65735543:  // fusectl
        return true;
    default:
        return false;
    }
}

// True when `folder` is `root` or holds it.
bool IsAncestorOrSelf(const std::string& folder, const std::string& root)
{
    if (folder == "/")
        return true;
    return root.size() >= folder.size() && root.compare(0, folder.size(), folder) == 0
        && (root.size() == folder.size() || root[folder.size()] == '/');
}

class Walk {
public:
    explicit Walk(ImportExportHandler* handler) : fHandler(handler)
    {
        if (int32 threads = import_walk_threads(); threads > 0)
            fPool.emplace(threads);
    }

    bool Run(BPath* path);

private:
    enum class Step { Handled, Finished, Failed };

    Step HandleNext(Frame& frame);
    // The folder's next entry, B_ENTRY_NOT_FOUND after the last.
    status_t NextEntry(Frame& frame, Listed* next);
    // Lists the folder ahead and hands its entries to the workers.
    void ListAhead(Frame& frame);
    void PushFrame(std::unique_ptr<BDirectory> folder, std::string path, uint32 level);
    // Walks the folder next, unless it was walked already or leads back above the start.
    void Enter(std::unique_ptr<BDirectory> folder, std::string path, uint32 level,
        bool throughLink);
    // Shows the error alert, composed in fText.
    void Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));

    ImportExportHandler* fHandler;
    // Before the frames: they let go of their work before the workers end.
    std::optional<TaskPool> fPool;
    std::vector<std::unique_ptr<Frame>> fFrames;
    std::string fRootPath;
    AlertText fText;
    BEntry fEntry;
    BPath fWorking;
};

bool Walk::Run(BPath* path)
{
    const uint32 level = directoryList->depth;
    BEntry entry(path->Path(), false);
    if (entry.InitCheck() != B_OK) {
        snprintf(fText, sizeof(fText), "Could not get entry:\n%s", strerror(entry.InitCheck()));
        ThrowError(fText);
        return false;
    }
    auto root = std::make_unique<BDirectory>(&entry);
    if (root->InitCheck() != B_OK) {
        snprintf(fText, sizeof(fText), "Could not get directory:\n%s",
            strerror(root->InitCheck()));
        ThrowError(fText);
        return false;
    }
    // The folder by its real path from the first one on, as links below it are.
    BEntry real;
    root->GetEntry(&real);
    fRootPath = real.Path();
    struct stat status;
    root->GetStat(&status);
    if (directoryList->HasPath(fRootPath.c_str())
        || directoryList->HasFolder(status.st_dev, status.st_ino)) {
        snprintf(fText, sizeof(fText), "Cyclic Link detected: %s", fRootPath.c_str());
        ThrowInfo(fText);
        return true;
    }
    AllowManyDescriptors();
    directoryList->depth = level + 1;
    directoryList->AddFolder(fRootPath.c_str(), level, status.st_dev, status.st_ino);
    PushFrame(std::move(root), fRootPath, level);

    bool result = true;
    while (!fFrames.empty()) {
        const Step step = HandleNext(*fFrames.back());
        if (step == Step::Handled)
            continue;
        // This folder's walk ends (the entries handled before a failure stay); its parent goes on.
        if (fFrames.size() == 1)
            result = step == Step::Finished;
        fFrames.pop_back();
        directoryList->depth = fFrames.empty() ? level : fFrames.back()->level + 1;
    }
    directoryList->depth = level;
    return result;
}

void Walk::Fail(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(fText, sizeof(fText), format, arguments);
    va_end(arguments);
    ThrowError(fText);
}

Walk::Step Walk::HandleNext(Frame& frame)
{
    Listed next;
    status_t result = NextEntry(frame, &next);
    if (result == B_ENTRY_NOT_FOUND)
        return Step::Finished;
    if (result != B_OK) {
        // The listing failed part way: go no further than the entries already handled.
        Fail("Could not get directory:\n%s", strerror(result));
        return Step::Failed;
    }
    const char* name = next.name.c_str();
    struct stat& status = next.status;
    result = next.statResult;
    if (result == B_ENTRY_NOT_FOUND)
        return Step::Handled;
    if (result != B_OK) {
        Fail("Could not get stat for %s: %s", name, strerror(result));
        return Step::Failed;
    }
    fWorking.SetTo(next.path.c_str());

    if (!S_ISLNK(status.st_mode)) {
        if (S_ISREG(status.st_mode)) {
            HandingOver handing(frame.folder.get(), name);
            const bool taken = next.read != nullptr
                ? fHandler->TakeBookmark(&fWorking, frame.level, *next.read)
                : fHandler->ImportBookmark(&fWorking, false, frame.level);
            return taken ? Step::Handled : Step::Failed;
        }
        if (!S_ISDIR(status.st_mode))
            return Step::Handled;
        {
            HandingOver handing(frame.folder.get(), name);
            if (!fHandler->ImportBookmark(&fWorking, true, frame.level))
                return Step::Failed;
        }
        Enter(std::make_unique<BDirectory>(frame.folder.get(), name), fWorking.Path(),
            frame.level, false);
        return Step::Handled;
    }

    // A link is followed by its path to its final target, wherever that is.
    const BPath linkPath = fWorking;
    if (fEntry.SetTo(linkPath.Path(), true) != B_OK || fEntry.GetStat(&status) != B_OK) {
        printf("Bad Link: %s\n", linkPath.Path());
        return Step::Handled;
    }
    fEntry.GetPath(&fWorking);
    // The running system's own file systems are no part of the bookmarks.
    if (IsVirtualFileSystem(fWorking.Path())) {
        printf("Bad Link: %s\n", linkPath.Path());
        return Step::Handled;
    }
    if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode))
        return Step::Handled;

    BPath folderPath;
    fWorking.GetParent(&folderPath);
    BDirectory targetFolder(folderPath.Path());
    const char* leaf = fWorking.Leaf();
    if (S_ISREG(status.st_mode)) {
        HandingOver handing(targetFolder.InitCheck() == B_OK ? &targetFolder : nullptr, leaf);
        return fHandler->ImportBookmark(&fWorking, false, frame.level) ? Step::Handled
                                                                        : Step::Failed;
    }
    {
        HandingOver handing(targetFolder.InitCheck() == B_OK ? &targetFolder : nullptr, leaf);
        if (!fHandler->ImportBookmark(&fWorking, true, frame.level))
            return Step::Failed;
    }
    Enter(std::make_unique<BDirectory>(fWorking.Path()), fWorking.Path(), frame.level, true);
    return Step::Handled;
}

void Walk::Enter(std::unique_ptr<BDirectory> folder, std::string path, uint32 level,
    bool throughLink)
{
    // Told as a failed walk of that folder would be; its parent goes on.
    if (folder->InitCheck() != B_OK) {
        Fail("Could not get directory:\n%s", strerror(folder->InitCheck()));
        return;
    }
    struct stat status;
    folder->GetStat(&status);
    // A link back to where the walk started, or above it, would walk it all again.
    if (directoryList->HasFolder(status.st_dev, status.st_ino)
        || directoryList->HasPath(path.c_str())
        || (throughLink && IsAncestorOrSelf(path, fRootPath))) {
        snprintf(fText, sizeof(fText), "Cyclic Link detected: %s", path.c_str());
        ThrowInfo(fText);
        return;
    }
    directoryList->depth = level + 2;
    directoryList->AddFolder(path.c_str(), level + 1, status.st_dev, status.st_ino);
    PushFrame(std::move(folder), std::move(path), level + 1);
}

void Walk::PushFrame(std::unique_ptr<BDirectory> folder, std::string path, uint32 level)
{
    auto frame = std::make_unique<Frame>();
    frame->folder = std::move(folder);
    frame->path = std::move(path);
    frame->level = level;
    if (fPool)
        frame->ahead = std::make_unique<OrderedTasks<Listed>>(*fPool, kReadAhead + 1);
    fFrames.push_back(std::move(frame));
}

void Walk::ListAhead(Frame& frame)
{
    Frame* const taker = &frame;
    auto take = [taker](Listed& listed) { taker->taken = std::move(listed); };
    while (!frame.listed && frame.ahead->CountOutstanding() < kReadAhead) {
        const status_t result = frame.folder->GetNextEntry(&fEntry, false);
        if (result == B_ENTRY_NOT_FOUND) {
            frame.listed = true;
            break;
        }
        if (result != B_OK) {
            // Told when the walk reaches it, after the entries listed before.
            frame.listed = true;
            Listed failed;
            failed.listing = result;
            frame.ahead->SubmitResult(std::move(failed), take);
            break;
        }
        char name[B_FILE_NAME_LENGTH];
        fEntry.GetName(name);
        const BDirectory* folder = frame.folder.get();
        const ImportExportHandler* handler = fHandler;
        frame.ahead->Submit(
            [folder, handler, name = std::string(name), path = std::string(fEntry.Path())] {
                Listed listed;
                listed.name = name;
                listed.path = path;
                listed.statResult = folder->GetStatFor(name.c_str(), &listed.status);
                if (listed.statResult == B_OK && S_ISREG(listed.status.st_mode))
                    listed.read = handler->ReadBookmark(folder, name.c_str(), path.c_str());
                return listed;
            },
            take);
    }
}

status_t Walk::NextEntry(Frame& frame, Listed* next)
{
    if (frame.ahead != nullptr) {
        ListAhead(frame);
        if (!frame.ahead->Finish())
            return B_ENTRY_NOT_FOUND;
        *next = std::move(*frame.taken);
        frame.taken.reset();
        return next->listing;
    }
    const status_t result = frame.folder->GetNextEntry(&fEntry, false);
    if (result != B_OK)
        return result;
    char name[B_FILE_NAME_LENGTH];
    fEntry.GetName(name);
    next->name = name;
    next->path = fEntry.Path();
    // One lstat, relative to the open folder, tells both whether the entry
    // still exists and what it is.
    next->statResult = frame.folder->GetStatFor(name, &next->status);
    return B_OK;
}

}  // namespace

bool ImportDir(BPath* path, ImportExportHandler* handler)
{
    Walk walk(handler);
    return walk.Run(path);
}

ImportWalkEntry import_walk_entry()
{
    return currentEntry;
}
