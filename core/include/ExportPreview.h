#pragma once
// What an export would make of each record, found by reading the destination
// only. The handlers decide in their own export halves, run in a mode that
// looks where the export would write, so the preview and the export cannot differ.

#include <vector>

#include "ImportExportHandler.h"

class BDirectory;
class BPath;

// By record index: the outcome the export would have (AlreadyThere, Renamed
// with the name it takes, Written); NotWritten for a record left unticked.
using ExportPreview = std::vector<ExportOutcome>;

// The export walk's order and folders, on this thread, handing every ticked
// record to the handler's export halves at the path its level gives below
// `path` (which the walk changes as it goes). `destination` is the open
// destination, or null for one that is not there yet. Nothing is counted,
// shown or told; the handler must be in its look-only mode.
void PreviewExportDir(
    BPath* path, ImportExportHandler* handler, BDirectory* destination, ExportPreview* preview);
