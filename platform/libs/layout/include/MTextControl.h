#pragma once
// A labelled one-line text field as a layout element: as tall as one line of
// text, as wide as its label plus a usable field, and stretching sideways.

#include <initializer_list>
#include <vector>

#include <TextControl.h>

#include "MView.h"

class MTextControl : public MView, public BTextControl {
public:
    MTextControl(const char* label, const char* text);

    // Fields stacked one above another start at the same x: their labels take
    // the width of the widest label among them. The controls must stay alive
    // together (views of one window).
    static void AlignLabels(std::initializer_list<MTextControl*> controls);

    minimax LayoutLimits() override;
    void LayoutIn(BRect frame) override;
    BView* ElementView() override { return this; }
    const char* PeerKind() const override { return "MTextControl"; }

private:
    float LabelWidth() const;

    std::vector<MTextControl*> fAligned;
};
