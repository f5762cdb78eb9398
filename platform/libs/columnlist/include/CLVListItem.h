#pragma once
// A row of a ColumnListView: its place in the outline and its height. What a row
// shows in its cells is up to the subclass (CLVEasyItem keeps texts and bitmaps).

#include <SupportDefs.h>

class BRect;
class ColumnListView;

class CLVListItem {
public:
    CLVListItem(uint32 outlineLevel = 0, bool superItem = false, bool expanded = false,
        float minHeight = 0);
    virtual ~CLVListItem() = default;

    CLVListItem(const CLVListItem&) = delete;
    CLVListItem& operator=(const CLVListItem&) = delete;

    uint32 OutlineLevel() const { return fOutlineLevel; }
    bool IsSuperItem() const { return fSuperItem; }
    void SetSuperItem(bool superItem) { fSuperItem = superItem; }
    bool IsExpanded() const { return fExpanded; }
    float MinHeight() const { return fMinHeight; }

    // The rectangle of this row's cell in `column`, in the list's coordinates
    // (the first row's top is 0). Invalid while the row is hidden or not in `list`.
    BRect ItemColumnFrame(int32 column, const ColumnListView* list) const;

private:
    friend class OutlineList;

    uint32 fOutlineLevel;
    bool fSuperItem;
    bool fExpanded;
    float fMinHeight;
    // Where the owning list last put this row, so that finding it is O(1).
    int32 fIndexHint = -1;
};
