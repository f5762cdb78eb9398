#pragma once
// The generic walks of the folder-tree stores.
//
// Both walks reach the tree through open folders, never by rebuilt path
// texts: an entry below the folder where a walk starts is opened relative to
// its parent's descriptor, without following a link. The handler is given
// that open folder with each entry; the BPath it is given names it for the user.

#include <SupportDefs.h>

class BDirectory;
class BPath;
class ImportExportHandler;

// Walks the folder tree at `path` in pre-order, handing every folder and file
// to the handler. False when the folder cannot be read or the handler refuses
// one of its entries; failures inside subfolders end only those subfolders.
// Any depth is walked without recursion, one open descriptor per level.
bool ImportDir(BPath* path, ImportExportHandler* handler);

// Hands every selected record of BookHandler's list to the handler's export
// halves (ImportExportHandler::MakeFolder, WriteBookmark), at the path its
// level gives below `path`, which the walk changes as it goes. Always true.
// Folders are made on the walking thread, or ahead of their turn on the
// workers where no name before them could meet theirs. For a handler with a memory of each
// folder's names (NewFolderNames) the bookmarks of different folders are
// written on walk_threads() workers; with none of either, everything is done
// on the walking thread. What is written and shown is the same either way. The destination is opened once, by
// its path, and cleared of hidden files a killed export left.
bool ExportDir(BPath* path, ImportExportHandler* handler);
// The same into the destination folder already open at `destination`.
bool ExportDir(BPath* path, ImportExportHandler* handler, BDirectory& destination);

// Worker threads the walks read and write bookmark files on, beside the
// thread that walks; 0 does all the work on the walking thread. The cores
// the process may use (at most 8) unless set; -1 goes back to that.
int32 walk_threads();
void set_walk_threads(int32 threads);
