#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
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
#include "BookmarkHandler.h"
#include "DirList.h"
#include "FolderReadAhead.h"
#include "FolderWalks.h"
#include "ImportExportHandler.h"
#include "OrderedTasks.h"
#include "TaskPool.h"

namespace {

// Room for a full path and the fixed text around it; snprintf cuts the rest.
using AlertText = char[1024 + PATH_MAX];

// With workers: the entries of a folder read in one piece, on one worker; few
// enough that a folder of any size costs little memory, enough that handing
// the piece over costs little beside reading it.
constexpr size_t kChunk = 64;
// Pieces (folders or further chunks of a folder) read ahead of the walk at
// most, whichever folders they belong to.
constexpr size_t kPiecesAhead = 256;
// Folders left, closed and freed on a worker so many at a time: their
// listings were made there, and the walking thread has better to do.
constexpr size_t kLeftBatch = 32;

// One folder being walked: open, with the level of its entries.
struct Frame {
    std::shared_ptr<BDirectory> folder;
    std::string path;  // its real path
    uint32 level;
    WalkKey key;  // with worker threads: where it comes in the walk
    // With worker threads: the folder's listing, the entries read of it so
    // far (chunk, the entries from chunkStart on) and the subfolders read
    // ahead, in the listing's order.
    std::shared_ptr<const FolderListing> listing;
    std::vector<ListedEntry> chunk;
    size_t chunkStart = 0;
    size_t inChunk = 0;     // the next entry of chunk to hand out
    size_t considered = 0;  // the next entry of chunk to look at for a subfolder to read ahead
    size_t nextChunk = 0;   // where the next chunk handed to the workers starts
    SubfoldersAhead subfolders;
    // Last, so that it lets go of the chunks before the folder is let go.
    std::unique_ptr<OrderedTasks<std::vector<ListedEntry>>> chunks;

    size_t CountChunksAhead() const { return chunks != nullptr ? chunks->CountOutstanding() : 0; }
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
bool IsVirtualFileSystemType(unsigned long type)
{
    switch (type) {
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

bool IsVirtualFileSystem(const char* path)
{
    struct statfs info;
    return statfs(path, &info) == 0
        && IsVirtualFileSystemType(static_cast<unsigned long>(info.f_type));
}

// The same asked of the open node, which is what is then read.
bool IsVirtualFileSystem(const BNode& node)
{
    struct statfs info;
    return node.GetFileSystemInfo(&info) == B_OK
        && IsVirtualFileSystemType(static_cast<unsigned long>(info.f_type));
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
        if (int32 threads = walk_threads(); threads > 0) {
            fPool.emplace(threads);
            fAhead.emplace(AheadContext { *fPool, fBound, fQueue, *fHandler, kChunk });
        }
    }

    // Workers still reading hand nothing more to the pool once the walk ends.
    ~Walk()
    {
        fBound.Close();
        HandLeftFolders();
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    bool Run(BPath* path);

private:
    enum class Step { Handled, Finished, Failed };

    Step HandleNext(Frame& frame);
    // The folder's next entry, B_ENTRY_NOT_FOUND after the last.
    status_t NextEntry(Frame& frame, ListedEntry* next);
    // With workers: the next entry from what they read of the folder.
    status_t NextEntryAhead(Frame& frame, ListedEntry* next);
    // Hands the folder's further chunks, and the subfolders in its entries
    // read so far, to the workers, as far as the bound on reading ahead allows.
    void ReadAhead(Frame& frame);
    void HandChunk(Frame& frame);
    void HandSubfolder(Frame& frame, size_t index, std::string name);
    void PushFrame(FolderRead read, std::string path, uint32 level, WalkKey key);
    // Walks the folder next, unless it was walked already or leads back above the start.
    void Enter(FolderRead read, std::string path, const Frame& parent, bool throughLink);
    // The subfolder `entry` of the frame, as its worker read it or, when the
    // name no longer holds what the worker opened, read now.
    FolderRead TakeSubfolder(Frame& parent, const ListedEntry& entry);
    // With workers: keeps the folder and listing of the frame about to be
    // left, to be closed and freed on a worker with others.
    void KeepLeft(Frame& frame);
    void HandLeftFolders();
    // Shows the error alert, composed in fText.
    void Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));

    ImportExportHandler* fHandler;
    // Folders and chunks handed to the workers and not yet taken or dropped;
    // before the pool, as its tasks count in it until they are joined.
    AheadBound fBound { kPiecesAhead };
    AheadQueue fQueue;
    // Before the frames: they let go of their work before the workers end.
    std::optional<TaskPool> fPool;
    std::optional<AheadContext> fAhead;
    struct LeftFolder {
        std::shared_ptr<BDirectory> folder;
        std::shared_ptr<const FolderListing> listing;
    };
    std::vector<LeftFolder> fLeft;
    std::vector<std::unique_ptr<Frame>> fFrames;
    std::string fRootPath;
    AlertText fText;
    BEntry fEntry;
    BPath fWorking;
    // Without workers: the name and path of the entry in hand.
    char fName[B_FILE_NAME_LENGTH];
    std::string fPath;
    // With workers: the path of the entry in hand, made in place.
    std::string fJoined;
};

// The folder opened by the walking thread itself, not yet listed.
FolderRead Opened(std::unique_ptr<BDirectory> folder)
{
    FolderRead read;
    read.openStatus = folder->InitCheck();
    if (read.openStatus == B_OK)
        folder->GetStat(&read.status);
    read.folder = std::move(folder);
    return read;
}

bool Walk::Run(BPath* path)
{
    const uint32 level = directoryList->depth;
    BEntry entry(path->Path(), false);
    if (entry.InitCheck() != B_OK) {
        snprintf(fText, sizeof(fText), "Could not get entry:\n%s", strerror(entry.InitCheck()));
        BookHandler->PassOver(PassedOver::Unreadable);
        ThrowError(fText);
        return false;
    }
    auto root = std::make_unique<BDirectory>(&entry);
    if (root->InitCheck() != B_OK) {
        snprintf(fText, sizeof(fText), "Could not get directory:\n%s", strerror(root->InitCheck()));
        BookHandler->PassOver(PassedOver::Unreadable);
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
        BookHandler->PassOver(PassedOver::CyclicLink);
        ThrowInfo(fText);
        return true;
    }
    AllowManyDescriptors();
    directoryList->depth = level + 1;
    directoryList->AddFolder(fRootPath.c_str(), level, status.st_dev, status.st_ino);
    PushFrame(Opened(std::move(root)), fRootPath, level, WalkKey());

    bool result = true;
    while (!fFrames.empty()) {
        const Step step = HandleNext(*fFrames.back());
        if (step == Step::Handled)
            continue;
        // This folder's walk ends (the entries handled before a failure stay); its parent goes on.
        if (fFrames.size() == 1)
            result = step == Step::Finished;
        fBound.Remove(fFrames.back()->CountChunksAhead());
        if (fPool)
            KeepLeft(*fFrames.back());
        fFrames.pop_back();
        directoryList->depth = fFrames.empty() ? level : fFrames.back()->level + 1;
        // What the ended folder had ahead is room for its parent's.
        if (fPool && !fFrames.empty())
            ReadAhead(*fFrames.back());
    }
    directoryList->depth = level;
    return result;
}

void Walk::KeepLeft(Frame& frame)
{
    fLeft.push_back({ std::move(frame.folder), std::move(frame.listing) });
    if (fLeft.size() >= kLeftBatch)
        HandLeftFolders();
}

void Walk::HandLeftFolders()
{
    if (!fPool || fLeft.empty())
        return;
    fPool->Run([left = std::move(fLeft)]() mutable { left.clear(); });
    fLeft.clear();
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
    ListedEntry next;
    status_t result = NextEntry(frame, &next);
    if (result == B_ENTRY_NOT_FOUND)
        return Step::Finished;
    if (result != B_OK) {
        // The listing failed part way: go no further than the entries already handled.
        BookHandler->PassOver(PassedOver::Unreadable);
        Fail("Could not get directory:\n%s", strerror(result));
        return Step::Failed;
    }
    const char* name = next.name;
    struct stat& status = next.status;
    result = next.statResult;
    if (result == B_ENTRY_NOT_FOUND)
        return Step::Handled;
    if (result != B_OK) {
        BookHandler->PassOver(PassedOver::Unreadable);
        Fail("Could not get stat for %s: %s", name, strerror(result));
        return Step::Failed;
    }
    if (!fPool) {
        fWorking.SetTo(fPath.c_str());
    } else {
        // Read ahead: the folder's path and the name, as its listing would have joined them.
        JoinEntryPath(frame.path, name, &fJoined);
        fWorking.SetTo(fJoined.c_str());
    }

    if (!S_ISLNK(status.st_mode)) {
        if (S_ISREG(status.st_mode)) {
            const bool taken = next.read != nullptr
                ? fHandler->TakeBookmark(&fWorking, frame.level, *next.read)
                : fHandler->ImportBookmark(frame.folder.get(), name, &fWorking, false, frame.level);
            return taken ? Step::Handled : Step::Failed;
        }
        if (!S_ISDIR(status.st_mode)) {
            BookHandler->PassOver(PassedOver::NotABookmark);
            return Step::Handled;
        }
        if (!fHandler->ImportBookmark(frame.folder.get(), name, &fWorking, true, frame.level))
            return Step::Failed;
        FolderRead read = fPool ? TakeSubfolder(frame, next)
                                : Opened(std::make_unique<BDirectory>(frame.folder.get(), name));
        Enter(std::move(read), fWorking.Path(), frame, false);
        return Step::Handled;
    }

    // A link is followed by its path to its final target, wherever that is.
    const BPath linkPath = fWorking;
    if (fEntry.SetTo(linkPath.Path(), true) != B_OK || fEntry.GetStat(&status) != B_OK) {
        BookHandler->PassOver(PassedOver::BadLink);
        printf("Bad Link: %s\n", linkPath.Path());
        return Step::Handled;
    }
    fEntry.GetPath(&fWorking);
    // The running system's own file systems are no part of the bookmarks.
    if (IsVirtualFileSystem(fWorking.Path())) {
        BookHandler->PassOver(PassedOver::LinkOutOfSource);
        printf("Bad Link: %s\n", linkPath.Path());
        return Step::Handled;
    }
    if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
        BookHandler->PassOver(PassedOver::NotABookmark);
        return Step::Handled;
    }

    // The look by path above may be overtaken by a swap of what the link leads
    // to: a folder is opened once through the link itself, and that open
    // folder is what is judged, named and walked.
    auto target = std::make_unique<BDirectory>();
    if (S_ISDIR(status.st_mode) && target->SetToTarget(frame.folder.get(), name) == B_OK) {
        if (IsVirtualFileSystem(*target)) {
            BookHandler->PassOver(PassedOver::LinkOutOfSource);
            printf("Bad Link: %s\n", linkPath.Path());
            return Step::Handled;
        }
        BEntry opened;
        target->GetEntry(&opened);
        fWorking.SetTo(opened.Path());
    }

    BPath folderPath;
    fWorking.GetParent(&folderPath);
    BDirectory targetFolder(folderPath.Path());
    // A file is read below its open folder, without a link: that folder is the one judged.
    if (S_ISREG(status.st_mode) && targetFolder.InitCheck() == B_OK
        && IsVirtualFileSystem(targetFolder)) {
        BookHandler->PassOver(PassedOver::LinkOutOfSource);
        printf("Bad Link: %s\n", linkPath.Path());
        return Step::Handled;
    }
    const char* leaf = fWorking.Leaf();
    const BDirectory* holder = targetFolder.InitCheck() == B_OK ? &targetFolder : nullptr;
    if (S_ISREG(status.st_mode)) {
        return fHandler->ImportBookmark(holder, leaf, &fWorking, false, frame.level) ? Step::Handled
                                                                                     : Step::Failed;
    }
    if (!fHandler->ImportBookmark(holder, leaf, &fWorking, true, frame.level))
        return Step::Failed;
    Enter(Opened(std::move(target)), fWorking.Path(), frame, true);
    return Step::Handled;
}

FolderRead Walk::TakeSubfolder(Frame& parent, const ListedEntry& entry)
{
    const size_t index = parent.chunkStart + parent.inChunk - 1;
    // Every subfolder handed out is entered in turn while its parent's walk
    // goes on; one passed by all the same is let go, never taken for another.
    while (!parent.subfolders.empty() && parent.subfolders.front().index < index) {
        parent.subfolders.front().ahead->Drop();
        parent.subfolders.pop_front();
    }
    if (parent.subfolders.empty() || parent.subfolders.front().index != index)
        fBound.Add([&] { HandSubfolder(parent, index, entry.name); });
    std::shared_ptr<FolderAhead> ahead = std::move(parent.subfolders.front().ahead);
    parent.subfolders.pop_front();
    // The room goes to this folder's own subfolders, which the walk reaches
    // before the parent's later ones; those are handed out when it is left.
    FolderRead read = ahead->Take();

    // The name must still hold the folder the worker opened, as it was when
    // the walk looked at it; otherwise it is opened now, as without workers.
    struct stat now;
    if (read.openStatus == B_OK && parent.folder->GetStatFor(entry.name, &now) == B_OK
        && S_ISDIR(now.st_mode) && now.st_dev == read.status.st_dev
        && now.st_ino == read.status.st_ino)
        return read;
    return Opened(std::make_unique<BDirectory>(parent.folder.get(), entry.name));
}

void Walk::Enter(FolderRead read, std::string path, const Frame& parent, bool throughLink)
{
    const uint32 level = parent.level;
    // Told as a failed walk of that folder would be; its parent goes on.
    if (read.openStatus != B_OK) {
        BookHandler->PassOver(PassedOver::Unreadable);
        Fail("Could not get directory:\n%s", strerror(read.openStatus));
        return;
    }
    const struct stat& status = read.status;
    // A link back to where the walk started, or above it, would walk it all again.
    if (directoryList->HasFolder(status.st_dev, status.st_ino)
        || directoryList->HasPath(path.c_str())
        || (throughLink && IsAncestorOrSelf(path, fRootPath))) {
        snprintf(fText, sizeof(fText), "Cyclic Link detected: %s", path.c_str());
        BookHandler->PassOver(PassedOver::CyclicLink);
        ThrowInfo(fText);
        return;
    }
    directoryList->depth = level + 2;
    directoryList->AddFolder(path.c_str(), level + 1, status.st_dev, status.st_ino);
    WalkKey key;
    if (fPool) {
        key = parent.key;
        key.push_back(static_cast<uint32>(parent.chunkStart + parent.inChunk - 1));
    }
    PushFrame(std::move(read), std::move(path), level + 1, std::move(key));
}

void Walk::PushFrame(FolderRead read, std::string path, uint32 level, WalkKey key)
{
    auto frame = std::make_unique<Frame>();
    frame->folder = std::move(read.folder);
    frame->path = std::move(path);
    frame->level = level;
    frame->key = std::move(key);
    if (fPool) {
        // A folder not read ahead (the first, one reached through a link) is
        // listed here; its entries are read on the workers all the same.
        frame->listing
            = read.listing != nullptr ? std::move(read.listing) : ListFolder(*frame->folder);
        frame->chunk = std::move(read.first);
        frame->nextChunk = frame->chunk.size();
        frame->subfolders = std::move(read.subfolders);
        frame->considered = read.considered;
        frame->chunks
            = std::make_unique<OrderedTasks<std::vector<ListedEntry>>>(*fPool, kPiecesAhead + 1);
        ReadAhead(*frame);
    }
    fFrames.push_back(std::move(frame));
}

void Walk::HandChunk(Frame& frame)
{
    const size_t begin = frame.nextChunk;
    frame.nextChunk = std::min(begin + kChunk, frame.listing->names.size());
    std::shared_ptr<const BDirectory> folder = frame.folder;
    std::shared_ptr<const FolderListing> listing = frame.listing;
    const ImportExportHandler* handler = fHandler;
    const size_t end = frame.nextChunk;
    Frame* const taker = &frame;
    frame.chunks->Submit(
        [folder, listing, begin, end, handler] {
            return ReadEntries(*folder, *listing, begin, end, *handler);
        },
        [taker, begin](std::vector<ListedEntry>& entries) {
            taker->chunk = std::move(entries);
            taker->chunkStart = begin;
            taker->inChunk = 0;
            taker->considered = 0;
        });
}

void Walk::HandSubfolder(Frame& frame, size_t index, std::string name)
{
    WalkKey key = frame.key;
    key.push_back(static_cast<uint32>(index));
    frame.subfolders.push_back(
        { index, FolderAhead::Start(*fAhead, frame.folder, std::move(name), std::move(key)) });
}

void Walk::ReadAhead(Frame& frame)
{
    // The subfolders first: the walk enters them before it reaches the next chunk.
    frame.considered = std::max(frame.considered, frame.inChunk);
    for (; frame.considered < frame.chunk.size(); frame.considered++) {
        const ListedEntry& entry = frame.chunk[frame.considered];
        if (entry.statResult == B_OK && S_ISDIR(entry.status.st_mode) && !fBound.TryAdd([&] {
                HandSubfolder(frame, frame.chunkStart + frame.considered, entry.name);
            }))
            return;
    }
    while (frame.nextChunk < frame.listing->names.size() && fBound.TryAdd([] {}))
        HandChunk(frame);
}

status_t Walk::NextEntryAhead(Frame& frame, ListedEntry* next)
{
    while (frame.inChunk >= frame.chunk.size()) {
        if (frame.chunks->CountOutstanding() == 0) {
            if (frame.nextChunk >= frame.listing->names.size())
                return frame.listing->end;
            fBound.Add([] {});
            HandChunk(frame);
        }
        frame.chunks->Finish();
        fBound.Remove();
        ReadAhead(frame);
    }
    *next = std::move(frame.chunk[frame.inChunk++]);
    return B_OK;
}

status_t Walk::NextEntry(Frame& frame, ListedEntry* next)
{
    if (fPool)
        return NextEntryAhead(frame, next);
    const status_t result = frame.folder->GetNextEntry(&fEntry, false);
    if (result != B_OK)
        return result;
    fEntry.GetName(fName);
    fPath = fEntry.Path();
    next->name = fName;
    // One lstat, relative to the open folder, tells both whether the entry
    // still exists and what it is.
    next->statResult = frame.folder->GetStatFor(fName, &next->status);
    return B_OK;
}

}  // namespace

bool ImportDir(BPath* path, ImportExportHandler* handler)
{
    Walk walk(handler);
    return walk.Run(path);
}
