#pragma once
// A line of static text as a layout element, with the limits it is given. Once
// the window system has measured the text, its minimum is at least what the text
// needs (its wrapped lines at the width given), within the limits' maximum.

#include <StringView.h>

#include "MView.h"

class MStringView : public MView, public BStringView {
public:
    MStringView(const char* text, alignment align, const minimax& size);

    minimax LayoutLimits() override;
    void LayoutIn(BRect frame) override { Place(this, frame); }
    BView* ElementView() override { return this; }
    const char* PeerKind() const override { return "MStringView"; }

private:
    minimax fGiven;
};
