#pragma once
// A horizontal progress bar showing a fraction from 0 to 1. The value is kept
// here and can be read from any thread; set it with the window locked, then
// invalidate the bar.

#include <atomic>

#include <View.h>

#include "MView.h"

class BHandler;

class MProgressBar : public MView, public BView {
public:
    // `showsText`: whether the percentage is written on the bar.
    explicit MProgressBar(BHandler* target, bool showsText = false);

    void SetValue(float fraction);
    float Value() const { return fValue.load(); }
    bool ShowsText() const { return fShowsText; }
    BHandler* Target() const { return fTarget; }

    minimax LayoutLimits() override;
    void LayoutIn(BRect frame) override { Place(this, frame); }
    BView* ElementView() override { return this; }
    const char* PeerKind() const override { return "MProgressBar"; }

private:
    BHandler* fTarget;
    bool fShowsText;
    std::atomic<float> fValue { 0 };
};
