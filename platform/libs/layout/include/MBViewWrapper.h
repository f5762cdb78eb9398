#pragma once
// Makes a plain BView a layout element. The wrapper starts at the view's own
// size and, when `stretches`, grows both ways; the view always fills it. With
// `keepsWidth` or `keepsHeight` the view's own width or height is also the
// smallest the element may become (otherwise it may shrink to nothing).

#include <View.h>

#include "MView.h"

class MBViewWrapper : public MView, public BView {
public:
    MBViewWrapper(
        BView* view, bool stretches = true, bool keepsWidth = false, bool keepsHeight = false);

    BView* WrappedView() const { return fView; }

    minimax LayoutLimits() override;
    void LayoutIn(BRect frame) override;
    BView* ElementView() override { return this; }
    const char* PeerKind() const override { return "MBViewWrapper"; }

private:
    BView* fView;
    float fOwnWidth;
    float fOwnHeight;
    bool fStretches;
    bool fKeepsWidth;
    bool fKeepsHeight;
};
