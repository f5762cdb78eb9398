/*
 * Holds a list row's content as one cell per column, each with text or a bitmap. Setters reach a
 * cell through CellFor, which makes room as needed, and replace its whole content; getters go
 * through CellAt, which never adds cells. Content is either copied into the cell or borrowed, in
 * which case the caller must keep it alive while the cell refers to it.
 */
#include "CLVEasyItem.h"

#include <algorithm>
#include <cstring>

#include <Bitmap.h>

namespace {

// The text as the cell keeps it: `text` itself, or a copy held in `owned`.
std::string_view Keep(const char* text, bool copy, std::unique_ptr<char[]>* owned)
{
    // The literal needs no copy and still gives data() a valid, terminated string.
    if (text == nullptr || text[0] == '\0')
        return "";
    const size_t length = std::strlen(text);
    if (!copy)
        return { text, length };
    *owned = std::make_unique_for_overwrite<char[]>(length + 1);
    // The extra byte is the terminating NUL, needed because GetColumnContentText returns data() as
    // a C string.
    std::memcpy(owned->get(), text, length + 1);
    return { owned->get(), length };
}

}  // namespace

CLVEasyItem::CLVEasyItem(uint32 outlineLevel, bool superItem, bool expanded, float minHeight)
    : CLVListItem(outlineLevel, superItem, expanded, minHeight)
{
}

CLVEasyItem::~CLVEasyItem() = default;

CLVEasyItem::Cell& CLVEasyItem::CellFor(int32 column)
{
    // fCount is the highest column requested plus one: setting column 5 first makes it 6.
    fCount = std::max(fCount, column + 1);
    if (column < kInlineCells)
        return fInline[column];
    // Columns past the inline cells count from zero in fMore, so column kInlineCells is fMore[0].
    const size_t more = static_cast<size_t>(column - kInlineCells);
    if (more >= fMore.size())
        fMore.resize(more + 1);
    return fMore[more];
}

void CLVEasyItem::SetColumnContent(int32 column, const char* text, bool truncate, bool copy)
{
    if (column < 0)
        return;
    Cell& cell = CellFor(column);
    cell = Cell();
    cell.kind = Cell::Kind::Text;
    cell.text = Keep(text, copy, &cell.owned);
    cell.truncate = truncate;
}

void CLVEasyItem::SetColumnContent(
    int32 column, const BBitmap* bitmap, float horizontalOffset, bool copy, const char* description)
{
    if (column < 0)
        return;
    Cell& cell = CellFor(column);
    cell = Cell();
    // A null bitmap clears the cell, yet the column still counts.
    if (bitmap == nullptr)
        return;
    cell.kind = Cell::Kind::Bitmap;
    cell.offset = horizontalOffset;
    cell.description = Keep(description, copy, &cell.owned);
    if (copy) {
        cell.copied = std::make_unique<const BBitmap>(*bitmap);
        cell.bitmap = cell.copied.get();
    } else {
        cell.bitmap = bitmap;
    }
}

const CLVEasyItem::Cell* CLVEasyItem::CellAt(int32 column) const
{
    if (column < 0 || column >= fCount)
        return nullptr;
    return column < kInlineCells ? &fInline[column]
                                 : &fMore[static_cast<size_t>(column - kInlineCells)];
}

// Empty text gives "", while a column without text gives nullptr.
const char* CLVEasyItem::GetColumnContentText(int32 column) const
{
    const Cell* cell = CellAt(column);
    return cell != nullptr && cell->kind == Cell::Kind::Text ? cell->text.data() : nullptr;
}

const BBitmap* CLVEasyItem::GetColumnContentBitmap(int32 column) const
{
    const Cell* cell = CellAt(column);
    return cell != nullptr && cell->kind == Cell::Kind::Bitmap ? cell->bitmap : nullptr;
}
