#pragma once
// A gap of a fixed size, or (made without limits) a filler that takes free space.

#include <View.h>

#include "MView.h"

class Space : public MView, public BView {
public:
    Space();
    explicit Space(const minimax& size);

    minimax LayoutLimits() override { return limits; }
    void LayoutIn(BRect frame) override;
    BView* ElementView() override { return this; }
    bool IsSpace() const override { return true; }
    const char* PeerKind() const override { return "Space"; }
};
