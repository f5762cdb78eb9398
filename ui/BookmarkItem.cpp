#include "BookmarkItem.h"

#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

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
    , titleLength(title != nullptr ? std::strlen(title) : 0)
{
    Fill(url, title, isDir, true, true);
}

BookmarkItem::BookmarkItem(const Bookmark& record, const char* shownTitle)
    : CLVEasyItem(record.level, record.isDir, false, 20)
    , checkIcon(record.IsSelected() ? CheckOn_MICN : CheckOff_MICN)
    , kindIcon(record.isDir ? Folder_MICN : Bookmark_MICN)
    , checked(record.IsSelected())
    , titleLength(std::strlen(shownTitle))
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

std::string BookmarkItem::Title() const
{
    const char* shown = GetColumnContentText(kTitleColumn);
    return shown != nullptr ? std::string(shown, titleLength) : std::string();
}

void BookmarkItem::SetRepeat(bool value)
{
    if (repeat == value)
        return;
    repeat = value;
    ShowMarks();
}

bool BookmarkItem::SetPreview(const std::string& text)
{
    if (preview == text)
        return false;
    preview = text;
    ShowMarks();
    return true;
}

void BookmarkItem::ShowMarks()
{
    // After the title, where it is read with it, by eye and by a screen reader.
    const char* shown = GetColumnContentText(kTitleColumn);
    std::string text(shown != nullptr ? shown : "", shown != nullptr ? titleLength : 0);
    std::string marks = repeat ? "repeat" : "";
    if (!preview.empty())
        marks += (marks.empty() ? "" : "; ") + preview;
    if (!marks.empty())
        text += " \u2014 " + marks;
    SetColumnContent(kTitleColumn, text.c_str(), false);
}

void mark_repeats(const std::vector<BookmarkItem*>& rows)
{
    // The rows' own URL texts, which stay where they are while the rows live,
    // in one table open by address: no allocation per row of a long list.
    size_t capacity = 16;
    while (capacity < 2 * rows.size())
        capacity *= 2;
    struct Slot {
        size_t hash;
        std::string_view url;
    };
    std::vector<Slot> seen(capacity);
    const std::hash<std::string_view> hasher;
    for (BookmarkItem* row : rows) {
        const char* text = row->GetColumnContentText(kUrlColumn);
        if (row->IsSuperItem() || text == nullptr || text[0] == '\0')
            continue;
        const std::string_view url(text);
        const size_t hash = hasher(url);
        size_t at = hash & (capacity - 1);
        bool earlier = false;
        // A slot's url is empty until taken: no URL looked for here is.
        while (!seen[at].url.empty()) {
            if (seen[at].hash == hash && seen[at].url == url) {
                earlier = true;
                break;
            }
            at = (at + 1) & (capacity - 1);
        }
        if (!earlier)
            seen[at] = { hash, url };
        row->SetRepeat(earlier);
    }
}
