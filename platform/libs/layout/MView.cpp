/*
 * Holds what the layout elements share: storing limits, preferring rendered sizes over estimates,
 * and moving views.
 */
#include "MView.h"

#include <algorithm>

#include <View.h>

#include "MWindow.h"

void MView::SetRenderedMinimum(float width, float height)
{
    fHasRenderedMinimum = true;
    fRenderedWidth = width;
    fRenderedHeight = height;
}

// A rendered minimum replaces the estimate even when smaller. The maximum is raised to it if
// needed, and the weight is kept.
minimax MView::ControlLimits(
    float estimatedWidth, float estimatedHeight, float maxWidth, float maxHeight)
{
    const float minWidth = fHasRenderedMinimum ? fRenderedWidth : estimatedWidth;
    const float minHeight = fHasRenderedMinimum ? fRenderedHeight : estimatedHeight;
    const float weight = limits.weight;
    limits = minimax(
        minWidth, minHeight, std::max(minWidth, maxWidth), std::max(minHeight, maxHeight), weight);
    return limits;
}

void MView::Place(BView* view, BRect frame)
{
    // Position and size are compared separately, so an unchanged view gets no needless move or
    // resize.
    if (view->Frame().LeftTop() != frame.LeftTop())
        view->MoveTo(frame.LeftTop());
    if (view->Frame().Width() != frame.Width() || view->Frame().Height() != frame.Height())
        view->ResizeTo(frame.Width(), frame.Height());
}

void relayout_window_of(BView* view)
{
    // The cast gives null for a view outside any window or in another kind of window, and nothing
    // happens then.
    if (auto* window = dynamic_cast<MWindow*>(view->Window()))
        window->LayoutContent();
}
