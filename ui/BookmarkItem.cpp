#include "BookmarkItem.h"

#include <Bookmark.h>

#include "Icons.h"

namespace {
constexpr float kIconOffset = 2.0f;

// What assistive technology reads for the two icon cells.
const char* CheckText(bool checked)
{
    return checked ? "Selected" : "Not selected";
}
const char* KindText(bool isDir)
{
    return isDir ? "Folder" : "Bookmark";
}
}  // namespace

BookmarkItem::BookmarkItem(
    const char* url, const char* title, bool isDir, bool checked, uint32 level)
    : CLVEasyItem(level, isDir, false, 20)
    , checkIcon(checked ? CheckOn_MICN : CheckOff_MICN)
    , kindIcon(isDir ? Folder_MICN : Bookmark_MICN)
    , checked(checked)
{
    Fill(url, title, isDir, true, true);
}

BookmarkItem::BookmarkItem(const Bookmark& record, const char* shownTitle)
    : CLVEasyItem(record.level, record.isDir, false, 20)
    , checkIcon(record.IsSelected() ? CheckOn_MICN : CheckOff_MICN)
    , kindIcon(record.isDir ? Folder_MICN : Bookmark_MICN)
    , checked(record.IsSelected())
{
    Fill(record.url, shownTitle, record.isDir, false, shownTitle != record.title);
}

void BookmarkItem::Fill(
    const char* url, const char* title, bool isDir, bool copyUrl, bool copyTitle)
{
    SetColumnContent(kUrlColumn, url, false, copyUrl);
    SetColumnContent(kTitleColumn, title, false, copyTitle);
    // The icons and their words are shared for the whole run, so the row
    // keeps only the pointers.
    SetColumnContent(kCheckColumn, checkIcon, kIconOffset, false, CheckText(checked));
    SetColumnContent(kKindColumn, kindIcon, kIconOffset, false, KindText(isDir));
}

BookmarkItem::~BookmarkItem() = default;

void BookmarkItem::SetChecked(bool value)
{
    checked = value;
    checkIcon = value ? CheckOn_MICN : CheckOff_MICN;
    SetColumnContent(kCheckColumn, checkIcon, kIconOffset, false, CheckText(value));
}
