#pragma once
// The generic walks of the folder-tree stores.

class BPath;
class ImportExportHandler;

// Walks the folder tree at `path` in pre-order, handing every folder and file
// to the handler. False when the folder cannot be read or the handler refuses
// one of its entries; failures inside subfolders end only those subfolders.
bool ImportDir(BPath* path, ImportExportHandler* handler);

// Hands every selected record of BookHandler->bookmarks to the handler, at the
// path its level gives below `path`, which the walk changes as it goes. Always true.
bool ExportDir(BPath* path, ImportExportHandler* handler);
