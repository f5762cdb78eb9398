#include "CLVContainerView.h"

#include "ColumnListView.h"

CLVContainerView::CLVContainerView(ColumnListView* list, uint32 resizingMode, uint32 flags,
    bool horizontalScroll, bool verticalScroll, bool scrollViewCorner, border_style border)
    : BView(list->Frame(), "CLVContainerView", resizingMode, flags)
    , fList(list)
    , fHorizontal(horizontalScroll)
    , fVertical(verticalScroll)
    , fCorner(scrollViewCorner)
    , fBorder(border)
{
    list->MoveTo(0, 0);
    AddChild(list);
}

void CLVContainerView::FrameResized(float newWidth, float newHeight)
{
    // Until a renderer reports the part that shows rows (less header and scroll
    // bars), take the whole container.
    fList->SetViewportSize(newWidth + 1, newHeight + 1);
}
