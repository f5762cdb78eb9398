#pragma once
// The scroll container a ColumnListView makes for itself: the column header
// above the rows and the scroll bars beside and below them. Place this view in
// the window; the list is its child.

#include <View.h>

class ColumnListView;

class CLVContainerView : public BView {
public:
    CLVContainerView(ColumnListView* list, uint32 resizingMode, uint32 flags, bool horizontalScroll,
        bool verticalScroll, bool scrollViewCorner, border_style border);

    ColumnListView* List() const { return fList; }
    bool HasHorizontalScrollBar() const { return fHorizontal; }
    bool HasVerticalScrollBar() const { return fVertical; }
    border_style Border() const { return fBorder; }

    void FrameResized(float newWidth, float newHeight) override;
    const char* PeerKind() const override { return "CLVContainerView"; }

private:
    ColumnListView* fList;
    bool fHorizontal;
    bool fVertical;
    bool fCorner;
    border_style fBorder;
};
