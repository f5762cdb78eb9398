#pragma once
// A row that shows a text or a bitmap in each cell.

#include <memory>
#include <string>
#include <vector>

#include "CLVListItem.h"

class BBitmap;

class CLVEasyItem : public CLVListItem {
public:
    CLVEasyItem(uint32 outlineLevel = 0, bool superItem = false, bool expanded = false,
        float minHeight = 0);
    ~CLVEasyItem() override;

    // A text, clipped at the cell's edge, or with an ellipsis when `truncate`.
    void SetColumnContent(int32 column, const char* text, bool truncate = true);
    // A bitmap drawn `horizontalOffset` pixels into the cell. Without `copy` the
    // row keeps the pointer, and the bitmap must outlive the row. `description`
    // is what assistive technology reads for the picture.
    void SetColumnContent(int32 column, const BBitmap* bitmap, float horizontalOffset = 2.0f,
        bool copy = true, const char* description = nullptr);

    // What a cell holds, for the list's renderer.
    struct Cell {
        enum class Kind { Empty, Text, Bitmap } kind = Kind::Empty;
        std::string text;
        bool truncate = false;
        const BBitmap* bitmap = nullptr;
        float offset = 0;
        std::shared_ptr<const BBitmap> copied;  // owns `bitmap` when it was copied
        std::string description;                // a bitmap's words, may be empty
    };
    const Cell* CellAt(int32 column) const;
    const char* GetColumnContentText(int32 column) const;
    const BBitmap* GetColumnContentBitmap(int32 column) const;

private:
    Cell& CellFor(int32 column);

    std::vector<Cell> fCells;
};
