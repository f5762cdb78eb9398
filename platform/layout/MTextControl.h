#pragma once
// A labelled one-line text field as a layout element: as tall as one line of
// text, as wide as its label plus a usable field, and stretching sideways.

#include <TextControl.h>

#include "MView.h"

class MTextControl : public MView, public BTextControl {
public:
    MTextControl(const char* label, const char* text);

    minimax LayoutLimits() override;
    void LayoutIn(BRect frame) override;
    BView* ElementView() override { return this; }
    const char* PeerKind() const override { return "MTextControl"; }
};
