/*
 * A labelled text field whose label column can be made equally wide across several controls, so
 * that their fields line up.
 */
#include "MTextControl.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr float kFieldMinWidth = 120;  // room for a few words of a path
constexpr float kLabelGap = 6;
}  // namespace

MTextControl::MTextControl(const char* label, const char* text)
    : BTextControl(BRect(0, 0, 0, 0), "MTextControl", label, text, nullptr)
{
}

// Each control keeps pointers to the whole set, itself included, and a new call replaces the old
// set. All of them must stay alive while any one is still measured.
void MTextControl::AlignLabels(std::initializer_list<MTextControl*> controls)
{
    for (MTextControl* control : controls)
        control->fAligned.assign(controls.begin(), controls.end());
}

float MTextControl::LabelWidth() const
{
    float width = std::ceil(StringWidth(Label())) + kLabelGap;
    // Each label is measured in its own control's font, so all members arrive at the same width.
    for (const MTextControl* other : fAligned)
        width = std::max(width, std::ceil(other->StringWidth(other->Label())) + kLabelGap);
    return width;
}

minimax MTextControl::LayoutLimits()
{
    font_height height;
    GetFontHeight(&height);
    const float lineHeight = std::ceil(height.ascent + height.descent + height.leading) + 8;
    return ControlLimits(LabelWidth() + kFieldMinWidth, lineHeight, kUnlimitedLength, lineHeight);
}

void MTextControl::LayoutIn(BRect frame)
{
    Place(this, frame);
    // The field starts after the label, whatever width the control gets.
    const float divider = LabelWidth();
    if (divider != Divider())
        SetDivider(divider);
}
