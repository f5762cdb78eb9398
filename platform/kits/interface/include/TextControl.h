#pragma once
// A labelled one-line text field. Its first child, ChildAt(0), is the
// BTextView that holds the text.

#include <string>

#include "Control.h"

class BTextView;

class BTextControl : public BControl {
public:
    // Takes ownership of message.
    BTextControl(BRect frame, const char* name, const char* label, const char* text,
        BMessage* message, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
        uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
    ~BTextControl() override;

    void SetText(const char* text);
    const char* Text() const;
    BTextView* TextView() const { return fText; }
    // What the empty field shows, greyed, in place of a text: a hint of what
    // goes there. Never the field's text; gone while the field holds one.
    void SetPlaceholder(const char* text);
    const char* Placeholder() const { return fPlaceholder.c_str(); }

    // Where the label ends and the field begins, from the control's left.
    void SetDivider(float x);
    float Divider() const { return fDivider; }
    void SetEnabled(bool enabled) override;

    void FrameResized(float newWidth, float newHeight) override;
    const char* PeerKind() const override { return "BTextControl"; }

private:
    void PlaceTextView();

    BTextView* fText;
    float fDivider;
    std::string fPlaceholder;
};
