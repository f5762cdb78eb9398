/*
 * Holds a text that keys change at its end: KeyDown() appends or removes there, while SetText()
 * and TextEdited() replace the whole string. KeyDown() and TextEdited() do nothing unless
 * fEditable is set; SetText() works regardless.
 */
#include "TextView.h"

BTextView::BTextView(
    BRect frame, const char* name, BRect textRect, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), fTextRect(textRect)
{
    SetViewColor(ui_color(B_DOCUMENT_BACKGROUND_COLOR));
}

BTextView::~BTextView() = default;

void BTextView::SetText(const char* text)
{
    fText = text != nullptr ? text : "";
    Changed();
}

void BTextView::MakeEditable(bool editable)
{
    if (editable == fEditable)
        return;
    fEditable = editable;
    Changed();
}

void BTextView::MakeSelectable(bool selectable)
{
    if (selectable == fSelectable)
        return;
    fSelectable = selectable;
    Changed();
}

void BTextView::SetTextRect(BRect rect)
{
    fTextRect = rect;
    Changed();
}

void BTextView::KeyDown(const char* bytes, int32 numBytes)
{
    if (!fEditable || numBytes <= 0)
        return;
    if (numBytes == 1 && (bytes[0] == B_BACKSPACE || bytes[0] == B_DELETE)) {
        // Drop the last character, with all its UTF-8 continuation bytes.
        while (!fText.empty() && (static_cast<unsigned char>(fText.back()) & 0xc0) == 0x80)
            fText.pop_back();
        // The last byte is now a lead byte or plain ASCII: for "é" the loop took 0xa9 and this
        // takes 0xc3.
        if (!fText.empty())
            fText.pop_back();
    } else if (static_cast<unsigned char>(bytes[0]) >= 0x20 && bytes[0] != B_DELETE) {
        // The unsigned cast in the test lets lead bytes such as 0xc3 count as text even where char
        // is signed.
        fText.append(bytes, numBytes);
    } else {
        return;
    }
    Changed();
}

void BTextView::TextEdited(const char* text)
{
    if (!fEditable)
        return;
    fText = text != nullptr ? text : "";
    Changed();
}
