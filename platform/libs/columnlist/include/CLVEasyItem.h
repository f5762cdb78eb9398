#pragma once
// A row that shows a text or a bitmap in each cell.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "CLVListItem.h"

class BBitmap;

class CLVEasyItem : public CLVListItem {
public:
    CLVEasyItem(uint32 outlineLevel = 0, bool superItem = false, bool expanded = false,
        float minHeight = 0);
    ~CLVEasyItem() override;

    // A text, clipped at the cell's edge, or with an ellipsis when `truncate`.
    // Without `copy` the row keeps the pointer, and the text must outlive the
    // row unchanged (a list of 100,000 rows then holds no second copy of them).
    void SetColumnContent(int32 column, const char* text, bool truncate = true, bool copy = true);
    // A bitmap drawn `horizontalOffset` pixels into the cell. Without `copy` the
    // row keeps the pointers, and the bitmap and the description must outlive
    // the row. `description` is what assistive technology reads for the picture.
    void SetColumnContent(int32 column, const BBitmap* bitmap, float horizontalOffset = 2.0f,
        bool copy = true, const char* description = nullptr);

    // What a cell holds, for the list's renderer. Its texts are zero-terminated.
    struct Cell {
        enum class Kind : uint8_t { Empty, Text, Bitmap } kind = Kind::Empty;
        bool truncate = false;
        float offset = 0;
        std::string_view text;
        const BBitmap* bitmap = nullptr;
        std::string_view description;           // a bitmap's words, may be empty
        std::unique_ptr<const BBitmap> copied;  // owns `bitmap` when it was copied
        std::unique_ptr<char[]> owned;          // holds the text or description when copied
    };
    const Cell* CellAt(int32 column) const;
    const char* GetColumnContentText(int32 column) const;
    const BBitmap* GetColumnContentBitmap(int32 column) const;

private:
    Cell& CellFor(int32 column);

    // The cells of the first columns live in the row itself, so that a row of
    // a list of 100,000 costs no allocation of its own for them.
    static constexpr int32 kInlineCells = 5;
    Cell fInline[kInlineCells];
    std::vector<Cell> fMore;  // the cells from column kInlineCells on
    int32 fCount = 0;         // the cells set or passed over, from column 0
};
