/*
 * Holds its own text and alignment as view state, which the window system's renderer, found
 * through PeerKind, shows.
 */
#pragma once
// A line of static text.

#include <string>

#include "View.h"

class BStringView : public BView {
public:
    BStringView(BRect frame, const char* name, const char* text,
        uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW);
    ~BStringView() override;

    void SetText(const char* text);
    // Points into fText, so copy it before SetText changes the text or the view is deleted.
    const char* Text() const { return fText.c_str(); }
    void SetAlignment(alignment flag);
    alignment Alignment() const { return fAlignment; }

    void GetPreferredSize(float* width, float* height) override;
    const char* PeerKind() const override { return "BStringView"; }

private:
    std::string fText;
    alignment fAlignment = B_ALIGN_LEFT;
};
