#pragma once
// A line of static text as a layout element, with the limits it is given.

#include <StringView.h>

#include "MView.h"

class MStringView : public MView, public BStringView {
public:
    MStringView(const char* text, alignment align, const minimax& size);

    minimax LayoutLimits() override { return limits; }
    void LayoutIn(BRect frame) override { Place(this, frame); }
    BView* ElementView() override { return this; }
};
