/*
 * Gives each test a fresh BookHandler on top of a scratch folder. The base class sets up first and
 * cleans up last, so the folder is there for as long as the handler is.
 */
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
    // A failed ASSERT returns from this method only; the calling test runs on unless it checks for
    // the failure.
    ASSERT_TRUE(require_user_xattrs(Root()));
}

std::vector<Bookmark*> EngineTest::Records() const
{
    std::vector<Bookmark*> records;
    for (int32 i = 0; i < BookHandler->CountRecords(); i++)
        records.push_back(BookHandler->RecordAt(i));
    return records;
}

// The url is not used for a folder.
Bookmark* EngineTest::Add(const char* title, const char* url, bool isDir, uint32 level)
{
    // Made as an import makes them, counted too; the last one added is this one.
    if (isDir)
        BookHandler->AddFolder(title, level);
    else
        BookHandler->AddBookmark(url, title, level);
    return BookHandler->RecordAt(BookHandler->CountRecords() - 1);
}

void EngineTest::ClearRecords()
{
    BookHandler->ClearRecords();
}

}  // namespace gftest
