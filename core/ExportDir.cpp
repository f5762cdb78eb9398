#include <cstring>

#include <Path.h>

#include "Bookmark.h"
#include "BookmarkHandler.h"
#include "ExportProgress.h"
#include "FolderWalks.h"
#include "ImportExportHandler.h"
#include "strmod.h"

namespace {

// A title of at most 53 bytes, a possible '_' in front, and the NUL.
constexpr size_t kNameSize = sizeof(Bookmark::title) + 1;

// The record's title made usable as one file name in the current folder.
void MakeEntryName(const Bookmark* record, char* name)
{
    const size_t length = strnlen(record->title, sizeof(record->title) - 1);
    std::memcpy(name, record->title, length);
    name[length] = '\0';
    strmod(name, '/', '%');
    strmod(name, '\\', '`');
    strmod(name, ':', ';');
    // "", "." and ".." would name the folder itself or its parent.
    if (name[0] == '\0' || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
        std::memmove(name + 1, name, length + 1);
        name[0] = '_';
    }
}

void ShowProgress(int32 index, int32 count)
{
    ExportProgress* progress = export_progress();
    if (progress == nullptr || !progress->Lock())
        return;
    progress->SetProgress(static_cast<float>((100.0 * index / count) / 100.0));
    progress->Unlock();
}

}  // namespace

bool ExportDir(BPath* path, ImportExportHandler* handler)
{
    BList& records = BookHandler->bookmarks;
    uint32 placed = 0;  // folder names this walk has added to path
    char name[kNameSize];

    for (int32 i = 0; i < records.CountItems(); i++) {
        ShowProgress(i, records.CountItems());
        Bookmark* record = static_cast<Bookmark*>(records.ItemAt(i));

        // Closing the open folders first, even for a record that is skipped,
        // keeps the entries of an unselected folder out of an earlier sibling.
        while (placed > record->level) {
            path->GetParent(path);
            placed--;
        }
        if (!record->IsSelected())
            continue;

        MakeEntryName(record, name);
        path->Append(name, false);
        if (record->isDir) {
            handler->ExportBookmark(path, true, record);
            placed++;
        } else {
            handler->ExportBookmark(path, false, record);
            path->GetParent(path);
        }
    }
    return true;
}
