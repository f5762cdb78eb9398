#pragma once
// What the export walk needs beside its handler: a record's entry name and the
// progress bar.

#include <cstddef>

#include <SupportDefs.h>

#include "Bookmark.h"

// A title of at most 53 bytes, a possible '_' in front, and the NUL.
constexpr size_t kExportNameSize = sizeof(Bookmark::title) + 1;

// The record's title made usable as one file name in the current folder.
void make_export_name(const Bookmark* record, char* name);

// Moves the export's progress bar, if one is shown, to record `index` of `count`.
void show_export_progress(int32 index, int32 count);
