/*
 * A push button that sends a message with the given command and sizes itself to its label.
 */
#include "MButton.h"

#include <cmath>

#include <Message.h>

MButton::MButton(const char* label, uint32 command, BHandler* target)
    : BControl(BRect(0, 0, 0, 0), label, label, new BMessage(command), B_FOLLOW_NONE,
        B_WILL_DRAW | B_NAVIGABLE)
{
    if (target != nullptr)
        SetTarget(target);
}

// Drops the ampersands, so "&Open" is measured as "Open".
std::string MButton::ShownLabel() const
{
    std::string shown;
    for (const char* c = Label(); *c != '\0'; c++) {
        if (*c != '&')
            shown += *c;
    }
    return shown;
}

minimax MButton::LayoutLimits()
{
    // The estimate until the window system measures the button: its text and a margin round it.
    font_height height;
    GetFontHeight(&height);
    const float width = std::ceil(StringWidth(ShownLabel().c_str())) + 24;
    const float lineHeight = std::ceil(height.ascent + height.descent + height.leading) + 10;
    // The estimate is also passed as the maximum, so the button does not stretch to fill spare
    // room; ControlLimits raises that maximum if the measured minimum is larger.
    return ControlLimits(width, lineHeight, width, lineHeight);
}
