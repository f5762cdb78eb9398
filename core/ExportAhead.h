#pragma once
// The export walk with worker threads: folders are made in record order on
// the walking thread, each folder's bookmarks are written by one worker in
// record order, and every record's outcome is told in record order.

#include <SupportDefs.h>

class BDirectory;
class BPath;
class ImportExportHandler;

// What ExportDir does, for a handler that exports in halves
// (ImportExportHandler::NewFolderNames), on `threads` workers.
bool ExportAhead(BPath* path, ImportExportHandler* handler, BDirectory* destination, int32 threads);
