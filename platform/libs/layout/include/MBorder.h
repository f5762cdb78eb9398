#pragma once
// A frame around one element, `spacing` pixels around it inside the frame.
// Kind 3 shows its label in the frame line; kind 4 is a plain frame (its label
// is normally empty). The label is drawn in the view's font, sized with
// BView::SetFontSize.

#include <string>

#include <View.h>

#include "MView.h"

enum border_kind : int32 {
    M_LABELED_BORDER = 3,
    M_PLAIN_BORDER = 4,
};

class MBorder : public MView, public BView {
public:
    MBorder(int32 kind, float spacing, const char* label, MView* child);

    // Replaces the label; the caller then invalidates the view.
    void SetLabel(const char* label);
    const char* Label() const { return fLabel.c_str(); }
    int32 Kind() const { return fKind; }
    float Spacing() const { return fSpacing; }
    MView* Child() const { return fChild; }

    // The frame's own width on each side (the top includes the label), as the
    // renderer draws it; until it says, an estimate from the label's font.
    void SetFrameInsets(float left, float top, float right, float bottom);
    BRect FrameInsets() const;
    // The width the frame needs to show its whole label, as the renderer
    // measures it; until it says, an estimate from the label's font.
    void SetLabelWidth(float width);
    float LabelWidth() const;

    minimax LayoutLimits() override;
    void LayoutIn(BRect frame) override;
    BView* ElementView() override { return this; }
    const char* PeerKind() const override { return "MBorder"; }

private:
    int32 fKind;
    float fSpacing;
    std::string fLabel;
    MView* fChild;
    bool fHasRenderedInsets = false;
    BRect fRenderedInsets;
    float fRenderedLabelWidth = -1;
};
