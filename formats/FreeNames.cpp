/*
 * Finds a usable name for a bookmark or folder by trying numbered variants of its base name in
 * turn. For bookmarks, a row per clashing base remembers the URLs met and the next index to try,
 * so later calls skip names already probed. Folders keep no such memory, and an existing folder is
 * reused.
 */
#include "FreeNames.h"

#include <Directory.h>
#include <Errors.h>
#include <Path.h>

FreeNames::FreeNames(NameFor nameFor) : fNameFor(nameFor) { }

FreeNames::Placement FreeNames::Place(
    const std::string& base, const std::string& url, const Create& create, const ReadUrl& readUrl)
{
    auto found = fRows.find(base);
    bool baseTaken = false;
    if (found == fRows.end()) {
        // No clash seen yet for this name: the common case costs one create.
        std::string path = fNameFor(base, 0);
        const status_t status = create(path);
        if (status != B_FILE_EXISTS)
            return { status, std::move(path), false };
        found = fRows.emplace(base, Row()).first;
        // Index 0 was just refused, so the loop skips its create but still reads its URL: a second
        // "News" with another URL moves on to index 1.
        baseTaken = true;
    } else {
        auto same = found->second.indexByUrl.find(url);
        if (same != found->second.indexByUrl.end())
            return { B_OK, fNameFor(base, same->second), true };
    }

    Row& row = found->second;
    for (uint32 index = row.firstUnprobed;; index++) {
        std::string path = fNameFor(base, index);
        const status_t status = index == 0 && baseTaken ? B_FILE_EXISTS : create(path);
        if (status == B_OK) {
            row.indexByUrl.emplace(url, index);
            row.firstUnprobed = index + 1;
            return { B_OK, std::move(path), false };
        }
        if (status != B_FILE_EXISTS)
            return { status, std::move(path), false };

        // Advanced before the read, so an entry whose URL cannot be read is not probed again
        // either.
        row.firstUnprobed = index + 1;
        std::string existing;
        if (readUrl(path, &existing)) {
            row.indexByUrl.emplace(existing, index);
            if (existing == url)
                return { B_OK, std::move(path), true };
        }
    }
}

status_t MakeFolderUnderFreeName(BDirectory* parent, BPath* path, FreeNames::NameFor nameFor,
    std::unique_ptr<BDirectory>* made, bool* reused)
{
    const std::string base = path->Leaf();
    for (uint32 index = 0;; index++) {
        const std::string name = nameFor(base, index);
        auto folder = std::make_unique<BDirectory>();
        status_t status = parent->CreateDirectory(name.c_str(), folder.get());
        if (reused != nullptr)
            *reused = status == B_FILE_EXISTS;
        if (status == B_FILE_EXISTS) {
            status = folder->SetTo(parent, name.c_str());
            // A folder written before may hold what a killed export left.
            if (status == B_OK)
                folder->RemoveUnpublished();
        }
        if (status == B_OK) {
            // At index 0 the path already ends in the right leaf.
            if (index > 0) {
                path->GetParent(path);
                path->Append(name.c_str(), false);
            }
            *made = std::move(folder);
            return B_OK;
        }
        // These two mean the name is held by something other than a folder, so the next number is
        // tried; other errors end the search.
        if (status != B_NOT_A_DIRECTORY && status != B_LINK_LIMIT)
            return status;
    }
}
