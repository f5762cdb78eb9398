#pragma once
// The generic walks of the folder-tree stores.
//
// Both walks reach the tree through open folders, never by rebuilt path
// texts: an entry below the folder where a walk starts is opened relative to
// its parent's descriptor, without following a link. The handlers find the
// open folder of the entry in hand through import_walk_entry() and
// export_walk_target(); the BPath they are given names it for the user.

#include <SupportDefs.h>

class BDirectory;
class BPath;
class ImportExportHandler;
struct ExportFolderNames;

// Walks the folder tree at `path` in pre-order, handing every folder and file
// to the handler. False when the folder cannot be read or the handler refuses
// one of its entries; failures inside subfolders end only those subfolders.
// Any depth is walked without recursion, one open descriptor per level.
bool ImportDir(BPath* path, ImportExportHandler* handler);

// While ImportDir hands an entry to ImportBookmark: the open folder that
// holds it (for an entry reached through links, its final target's folder)
// and its name there. Both null outside the walk.
struct ImportWalkEntry {
    const BDirectory* folder;
    const char* name;
};
ImportWalkEntry import_walk_entry();

// Hands every selected record of BookHandler->bookmarks to the handler, at the
// path its level gives below `path`, which the walk changes as it goes. Always
// true. The destination is opened once, by its path.
bool ExportDir(BPath* path, ImportExportHandler* handler);
// The same into the destination folder already open at `destination`.
bool ExportDir(BPath* path, ImportExportHandler* handler, BDirectory& destination);

// While ExportDir hands a record to ExportBookmark: the open folder the entry
// goes into, or null with the reason when that folder could not be made; and
// the handler's memory of that folder's names (ImportExportHandler::NewFolderNames).
struct ExportWalkTarget {
    BDirectory* folder;
    status_t failure;
    ExportFolderNames* names;
};
ExportWalkTarget export_walk_target();
// A folder record's handler hands the walk the folder it made, or nullptr and
// why it could not; the walk writes the folder's entries there. The walk
// takes ownership. A handler that does not call it has its folder opened by
// the name that the path ends in. A folder that was there already may hold
// hidden files of a killed export, which the handler removes
// (BDirectory::RemoveUnpublished); the walk does so for the destination.
void export_walk_enter(BDirectory* made, status_t failure);

// Worker threads the walks read and write bookmark files on, beside the
// thread that walks; 0 does all the work on the walking thread. The cores
// the process may use (at most 8) unless set; -1 goes back to that.
int32 walk_threads();
void set_walk_threads(int32 threads);
// The import's workers, which read whole folders ahead of the walk: as many
// as walk_threads().
int32 import_walk_threads();
