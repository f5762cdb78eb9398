#include "MTextControl.h"

#include <cmath>

namespace {
constexpr float kFieldMinWidth = 120;  // room for a few words of a path
constexpr float kLabelGap = 6;
}  // namespace

MTextControl::MTextControl(const char* label, const char* text)
    : BTextControl(BRect(0, 0, 0, 0), "MTextControl", label, text, nullptr)
{
}

minimax MTextControl::LayoutLimits()
{
    font_height height;
    GetFontHeight(&height);
    const float lineHeight = std::ceil(height.ascent + height.descent + height.leading) + 8;
    const float labelWidth = std::ceil(StringWidth(Label())) + kLabelGap;
    return ControlLimits(labelWidth + kFieldMinWidth, lineHeight, kUnlimitedLength, lineHeight);
}

void MTextControl::LayoutIn(BRect frame)
{
    Place(this, frame);
    // The field starts after the label, whatever width the control gets.
    SetDivider(std::ceil(StringWidth(Label())) + kLabelGap);
}
