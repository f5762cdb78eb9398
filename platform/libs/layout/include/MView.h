#pragma once
// An element of a layout: something that tells its size limits and lays itself
// out in a rectangle its group gives it. Every element is also a BView, placed
// by its group rather than by a frame of its own.

#include <InterfaceDefs.h>

#include "LayoutMath.h"

class BView;

class MView {
public:
    MView() = default;
    virtual ~MView() = default;

    // Works out the element's limits (asking its children first), keeps them in
    // `limits` and returns them. The weight stays the element's own.
    virtual minimax LayoutLimits() = 0;
    // Places the element at `frame`, in its parent's coordinates, and lays out
    // what is inside it. Uses the limits the last LayoutLimits() worked out.
    virtual void LayoutIn(BRect frame) = 0;

    virtual BView* ElementView() = 0;
    // Gaps and fillers count only along their group's axis.
    virtual bool IsSpace() const { return false; }

    // The renderer's measure of the smallest size the element can be drawn at
    // (its controls with the desktop's font). Replaces the element's own
    // estimate; the caller then lays the window out again.
    void SetRenderedMinimum(float width, float height);
    bool HasRenderedMinimum() const { return fHasRenderedMinimum; }
    float RenderedWidth() const { return fRenderedWidth; }
    float RenderedHeight() const { return fRenderedHeight; }

    // The element's limits as last worked out. Its weight may be set directly:
    // spare space goes to elements in proportion to their weights.
    minimax limits;

protected:
    // Limits of a control: the rendered minimum when there is one, else the
    // estimate; at most `maxWidth` wide and `maxHeight` high but never below the minimum.
    minimax ControlLimits(
        float estimatedWidth, float estimatedHeight, float maxWidth, float maxHeight);
    // Moves and sizes a view to a frame in its parent's coordinates.
    static void Place(BView* view, BRect frame);
    // Pixels covered by a frame, counting both edges.
    static float PixelWidth(BRect frame) { return frame.Width() + 1; }
    static float PixelHeight(BRect frame) { return frame.Height() + 1; }

private:
    bool fHasRenderedMinimum = false;
    float fRenderedWidth = 0;
    float fRenderedHeight = 0;
};

// Lays out again the window holding `view`, if it is an MWindow (window locked).
void relayout_window_of(BView* view);
