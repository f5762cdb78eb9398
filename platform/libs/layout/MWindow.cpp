/*
 * Keeps a window and its layout content in step. The content's limits become the window's own, a
 * window below the minimum grows, and only then is the content laid out in the bounds.
 * FrameResized repeats the whole pass for each new size.
 */
#include "MWindow.h"

#include <algorithm>

#include <View.h>

#include "MView.h"

MWindow::MWindow(BRect frame, const char* title, window_type type, uint32 flags, uint32 workspace)
    : BWindow(frame, title, type, flags, workspace)
{
}

MView* MWindow::Content() const
{
    for (int32 i = 0; i < CountChildren(); ++i)
        if (auto* element = dynamic_cast<MView*>(ChildAt(i)))
            return element;
    return nullptr;
}

void MWindow::LayoutContent()
{
    MView* content = Content();
    if (content == nullptr || fLayingOut)
        return;
    // A resize reported while the steps below run re-enters LayoutContent, which returns at once
    // instead of recursing.
    fLayingOut = true;
    const minimax limits = content->LayoutLimits();
    // Window limits count like BRect widths: pixels less one.
    constexpr float largest = 32768;
    // A minimum of 200 pixels gives 199 here; an unlimited maximum of 1000000 is capped at 32768.
    SetSizeLimits(limits.minWidth - 1,
        std::min(largest, std::max(limits.minWidth, limits.maxWidth) - 1), limits.minHeight - 1,
        std::min(largest, std::max(limits.minHeight, limits.maxHeight) - 1));
    BRect bounds = Bounds();
    if (bounds.Width() + 1 < limits.minWidth || bounds.Height() + 1 < limits.minHeight) {
        ResizeTo(std::max(bounds.Width(), limits.minWidth - 1),
            std::max(bounds.Height(), limits.minHeight - 1));
        bounds = Bounds();
    }
    content->LayoutIn(bounds);
    fLayingOut = false;
}

void MWindow::FrameResized(float newWidth, float newHeight)
{
    BWindow::FrameResized(newWidth, newHeight);
    LayoutContent();
}
