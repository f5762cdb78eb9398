#pragma once
// A view of editable (or read-only) text.

#include <string>

#include "View.h"

class BTextView : public BView {
public:
    BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode, uint32 flags);
    ~BTextView() override;

    void SetText(const char* text);
    const char* Text() const { return fText.c_str(); }
    int32 TextLength() const { return static_cast<int32>(fText.size()); }

    void MakeEditable(bool editable = true);
    bool IsEditable() const { return fEditable; }
    void MakeSelectable(bool selectable = true);
    bool IsSelectable() const { return fSelectable; }
    BRect TextRect() const { return fTextRect; }
    void SetTextRect(BRect rect);

    // Typing: printable bytes are added at the end, B_BACKSPACE takes the last
    // character away; nothing changes unless the view is editable.
    void KeyDown(const char* bytes, int32 numBytes) override;
    // The window system's editor changed the text (user input); ignored when
    // the view is not editable. Window thread, window locked.
    void TextEdited(const char* text);

    const char* PeerKind() const override { return "BTextView"; }

private:
    std::string fText;
    BRect fTextRect;
    bool fEditable = true;
    bool fSelectable = true;
};
