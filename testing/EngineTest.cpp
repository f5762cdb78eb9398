#include "EngineTest.h"

#include <Bookmark.h>
#include <BookmarkHandler.h>
#include <ExportProgress.h>

namespace gftest {

void EngineTest::SetUp()
{
    ScratchTree::SetUp();
    delete BookHandler;
    BookHandler = new BookmarkHandler();
    set_export_progress(nullptr);
}

void EngineTest::TearDown()
{
    delete BookHandler;
    BookHandler = nullptr;
    ScratchTree::TearDown();
}

void EngineTest::RequireUserAttributes() const
{
    ASSERT_TRUE(require_user_xattrs(Root()));
}

std::vector<Bookmark*> EngineTest::Records() const
{
    std::vector<Bookmark*> records;
    for (int32 i = 0; i < BookHandler->bookmarks.CountItems(); i++)
        records.push_back(static_cast<Bookmark*>(BookHandler->bookmarks.ItemAt(i)));
    return records;
}

Bookmark* EngineTest::Add(const char* title, const char* url, bool isDir, uint32 level)
{
    Bookmark* record = new Bookmark(url, title, "", "", "", "", "", isDir, level);
    BookHandler->bookmarks.AddItem(record);
    return record;
}

void EngineTest::ClearRecords()
{
    for (Bookmark* record : Records())
        delete record;
    BookHandler->bookmarks.MakeEmpty();
}

}  // namespace gftest
