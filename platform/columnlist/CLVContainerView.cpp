#include "CLVContainerView.h"

#include "ColumnListView.h"

CLVContainerView::CLVContainerView(ColumnListView* list, uint32 resizingMode, uint32 flags,
    bool horizontalScroll, bool verticalScroll, bool scrollViewCorner, border_style border)
    : BView(list->Frame(), "CLVContainerView", resizingMode, flags), fList(list),
      fHorizontal(horizontalScroll), fVertical(verticalScroll), fCorner(scrollViewCorner),
      fBorder(border)
{
    const BRect frame = list->Frame();
    list->MoveTo(0, 0);
    list->ResizeTo(frame.Width(), frame.Height());
    AddChild(list);
}

void CLVContainerView::FrameResized(float newWidth, float newHeight)
{
    // The list fills its container; the renderer shows header and scroll bars
    // within the same area and reports the part that shows rows.
    fList->ResizeTo(newWidth, newHeight);
}
