/*
 * Lets an ordinary BView take part in the layout, with the size it has when wrapped as its natural
 * size. The flags decide whether that size is also its minimum and its maximum.
 */
#include "MBViewWrapper.h"

// A frame from 0 to 99 has a Width() of 99 but covers 100 pixels, hence the added 1.
MBViewWrapper::MBViewWrapper(BView* view, bool stretches, bool keepsWidth, bool keepsHeight)
    : BView(view->Frame(), "MBViewWrapper", B_FOLLOW_NONE, 0)
    , fView(view)
    , fOwnWidth(view->Frame().Width() + 1)
    , fOwnHeight(view->Frame().Height() + 1)
    , fStretches(stretches)
    , fKeepsWidth(keepsWidth)
    , fKeepsHeight(keepsHeight)
{
    fView->MoveTo(0, 0);
    AddChild(fView);
}

minimax MBViewWrapper::LayoutLimits()
{
    const float minWidth = fKeepsWidth ? fOwnWidth : 0;
    const float minHeight = fKeepsHeight ? fOwnHeight : 0;
    const float maxWidth = fStretches ? kUnlimitedLength : fOwnWidth;
    const float maxHeight = fStretches ? kUnlimitedLength : fOwnHeight;
    const float weight = limits.weight;
    limits = minimax(minWidth, minHeight, maxWidth, maxHeight, weight);
    return limits;
}

void MBViewWrapper::LayoutIn(BRect frame)
{
    Place(this, frame);
    // Width() is already one less than the pixel count, so it serves directly as the right edge.
    Place(fView, BRect(0, 0, frame.Width(), frame.Height()));
}
