#pragma once
// The selection list's five columns, as the window, its tests and the list's
// benchmark all set them up: the expander, the check box, the kind of entry,
// the title and the URL.

#include <SupportDefs.h>

class ColumnListView;

// Column 1 holds the check box, column 2 the kind of entry.
inline constexpr int32 kCheckColumn = 1;
inline constexpr int32 kKindColumn = 2;
inline constexpr int32 kTitleColumn = 3;
inline constexpr int32 kUrlColumn = 4;

// Adds the five columns to a list that has none yet.
void AddBookmarkColumns(ColumnListView* list);
