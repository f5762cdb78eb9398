#pragma once
// One column of a ColumnListView: a header label, a width in pixels and flags.

#include <string>

#include <SupportDefs.h>

enum {
    CLV_EXPANDER = 0x0001,           // the column holds the expand/collapse control
    CLV_NOT_MOVABLE = 0x0002,        // the user cannot drag it elsewhere
    CLV_NOT_RESIZABLE = 0x0004,      // the user cannot drag its width
    CLV_LOCK_AT_BEGINNING = 0x0008,  // stays before every movable column
    CLV_MERGE_WITH_RIGHT = 0x0010,   // no header divider between it and the next column
    CLV_PUSH_PASS = 0x0020,          // passes the outline indent on to the next column
    CLV_SORT_KEYABLE = 0x0040,       // its header can be clicked to choose a sort key
    // Until the user drags a column, the columns with this flag share the width
    // in view that the others leave, in proportion to their own widths.
    CLV_SHARES_FREE_WIDTH = 0x0080,
    // A text that does not fit ends in "…"; the row's tooltip tells it whole.
    CLV_ELIDES_TEXT = 0x0100,
};

class CLVColumn;

// Told when a column's width changes (the list that holds the column).
class ColumnWidthListener {
public:
    virtual void ColumnResized(CLVColumn* column) = 0;

protected:
    ~ColumnWidthListener() = default;
};

class CLVColumn {
public:
    CLVColumn(const char* label, float width = 20, uint32 flags = 0, float minWidth = 20);
    virtual ~CLVColumn() = default;

    CLVColumn(const CLVColumn&) = delete;
    CLVColumn& operator=(const CLVColumn&) = delete;

    const char* Label() const { return fLabel.c_str(); }
    float Width() const { return fWidth; }
    float MinWidth() const { return fMinWidth; }
    uint32 Flags() const { return fFlags; }
    bool IsResizable() const;

    // Clamped to the minimum width. The list holding the column is told.
    void SetWidth(float width);

    // The list holding the column sets itself here when the column is added.
    void SetWidthListener(ColumnWidthListener* listener) { fListener = listener; }

private:
    std::string fLabel;
    float fWidth;
    float fMinWidth;
    uint32 fFlags;
    ColumnWidthListener* fListener = nullptr;
};
