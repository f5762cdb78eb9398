#pragma once
// What the export walk needs beside its handler: a record's entry name and the
// progress bar.

#include <cstddef>
#include <string>

#include <SupportDefs.h>

#include "Bookmark.h"

// The record's title made usable as one name in the current folder, cut to
// at most `longest` bytes (ImportExportHandler::ExportNameLength); a bookmark
// without a title is named by its URL (url_name).
std::string make_export_name(const Bookmark& record, size_t longest);

// Moves the export's progress bar, if one is shown, to record `index` of `count`.
void show_export_progress(int32 index, int32 count);
