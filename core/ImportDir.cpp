#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include <Directory.h>
#include <Entry.h>
#include <Path.h>

#include "Alerts.h"
#include "DirList.h"
#include "FolderWalks.h"
#include "ImportExportHandler.h"

namespace {

// Room for a full path and the fixed text around it; snprintf cuts the rest.
using AlertText = char[1024 + PATH_MAX];

// Goes through the folder's entries; `level` is the level they get.
bool ImportEntries(BDirectory& directory, uint32 level, ImportExportHandler* handler)
{
    AlertText text;
    BEntry entry;
    BPath working;
    char name[B_FILE_NAME_LENGTH];
    struct stat status;

    for (;;) {
        status_t result = directory.GetNextEntry(&entry, false);
        if (result == B_ENTRY_NOT_FOUND)
            return true;
        if (result != B_OK) {
            // The listing failed part way: go no further than the entries already handled.
            snprintf(text, sizeof(text), "Could not get directory:\n%s", strerror(result));
            ThrowError(text);
            return false;
        }
        // One lstat tells both whether the entry still exists and what it is.
        entry.GetName(name);
        result = directory.GetStatFor(name, &status);
        if (result == B_ENTRY_NOT_FOUND)
            continue;
        entry.GetPath(&working);
        if (result != B_OK) {
            snprintf(text, sizeof(text), "Could not get stat for %s: %s", name, strerror(result));
            ThrowError(text);
            return false;
        }

        bool badLink = false;
        BPath linkPath;
        while (S_ISLNK(status.st_mode)) {
            linkPath = working;
            if (entry.SetTo(working.Path(), true) != B_OK) {
                badLink = true;
                break;
            }
            entry.GetPath(&working);
            if (entry.GetStat(&status) != B_OK) {
                badLink = true;
                break;
            }
        }

        if (badLink) {
            printf("Bad Link: %s\n", linkPath.Path());
        } else if (S_ISREG(status.st_mode)) {
            if (!handler->ImportBookmark(&working, false, level))
                return false;
        } else if (S_ISDIR(status.st_mode)) {
            if (!handler->ImportBookmark(&working, true, level))
                return false;
            // A failing subfolder has told the user already; this folder goes on.
            ImportDir(&working, handler);
        }
    }
}

}  // namespace

bool ImportDir(BPath* path, ImportExportHandler* handler)
{
    AlertText text;
    const uint32 level = directoryList->depth;

    BEntry entry(path->Path(), false);
    if (entry.InitCheck() != B_OK) {
        snprintf(text, sizeof(text), "Could not get entry:\n%s", strerror(entry.InitCheck()));
        ThrowError(text);
        return false;
    }
    // Set from the entry, whose folder part is resolved already, so the path is not resolved twice.
    BDirectory directory(&entry);
    if (directory.InitCheck() != B_OK) {
        snprintf(text, sizeof(text), "Could not get directory:\n%s",
            strerror(directory.InitCheck()));
        ThrowError(text);
        return false;
    }
    if (directoryList->HasPath(path->Path())) {
        snprintf(text, sizeof(text), "Cyclic Link detected: %s", path->Path());
        ThrowInfo(text);
        return true;
    }

    directoryList->depth = level + 1;
    directoryList->AddPath(path->Path(), level);
    const bool result = ImportEntries(directory, level, handler);
    directoryList->depth = level;
    return result;
}
