#pragma once
// A push button with a text as a layout element: as large as its text needs,
// never stretching. An '&' in the label marks the letter that, with Alt,
// presses the button from anywhere in its window while it is shown.

#include <Control.h>

#include "MView.h"

class MButton : public MView, public BControl {
public:
    // Posts `command` to target when pressed.
    MButton(const char* label, uint32 command, BHandler* target);

    // The label as it reads, without the key mark.
    std::string ShownLabel() const;

    minimax LayoutLimits() override;
    void LayoutIn(BRect frame) override { Place(this, frame); }
    BView* ElementView() override { return this; }
    const char* PeerKind() const override { return "MButton"; }
};
