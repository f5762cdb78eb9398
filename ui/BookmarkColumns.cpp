#include "BookmarkColumns.h"

#include <CLVColumn.h>
#include <ColumnListView.h>

void AddBookmarkColumns(ColumnListView* list)
{
    // The check box and kind columns stay put and pass a row's indent on, so
    // a deeper row shows its check box, icon and title further right.
    const uint32 passesIndent = CLV_NOT_MOVABLE | CLV_NOT_RESIZABLE | CLV_LOCK_AT_BEGINNING
        | CLV_MERGE_WITH_RIGHT | CLV_PUSH_PASS;
    list->AddColumn(
        new CLVColumn(nullptr, 20, CLV_EXPANDER | CLV_NOT_MOVABLE | CLV_LOCK_AT_BEGINNING, 20));
    list->AddColumn(new CLVColumn(nullptr, 20, passesIndent, 20));
    list->AddColumn(new CLVColumn(nullptr, 20, passesIndent, 20));
    // Title and URL split the width in view, the title, which is read, 3 : 2.
    const uint32 text = CLV_SORT_KEYABLE | CLV_SHARES_FREE_WIDTH | CLV_ELIDES_TEXT;
    list->AddColumn(new CLVColumn("Title", 300, text, 20));
    list->AddColumn(new CLVColumn("URL", 200, text, 20));
}
