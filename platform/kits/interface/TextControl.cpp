/*
 * Combines a label with a BTextView child: fDivider marks where the field starts, and
 * PlaceTextView() lays the field out from there when the divider is set or FrameResized() runs.
 * The text lives in the child, which the BView destructor deletes along with any other children.
 */
#include "TextControl.h"

#include "TextView.h"

namespace {
// Room between the label and the field.
constexpr float kLabelGap = 6;
}  // namespace

BTextControl::BTextControl(BRect frame, const char* name, const char* label, const char* text,
    BMessage* message, uint32 resizingMode, uint32 flags)
    : BControl(frame, name, label, message, resizingMode, flags)
{
    // A label 40 wide puts the field at 46; without a label it starts at 0.
    fDivider = (label != nullptr && *label != '\0') ? StringWidth(label) + kLabelGap : 0;
    BRect field(fDivider, 0, Bounds().right, Bounds().bottom);
    fText = new BTextView(
        field, "_input_", field.OffsetToCopy(0, 0), B_FOLLOW_LEFT_RIGHT, B_WILL_DRAW | B_NAVIGABLE);
    fText->SetText(text);
    AddChild(fText);
}

BTextControl::~BTextControl() = default;

void BTextControl::SetText(const char* text)
{
    fText->SetText(text);
}
void BTextControl::SetPlaceholder(const char* text)
{
    const std::string placeholder = text != nullptr ? text : "";
    if (placeholder == fPlaceholder)
        return;
    fPlaceholder = placeholder;
    Changed();
}

const char* BTextControl::Text() const
{
    return fText->Text();
}

void BTextControl::SetDivider(float x)
{
    fDivider = x;
    PlaceTextView();
    Changed();
}

void BTextControl::SetEnabled(bool enabled)
{
    BControl::SetEnabled(enabled);
    fText->MakeSelectable(enabled);
}

void BTextControl::FrameResized(float, float)
{
    PlaceTextView();
}

void BTextControl::PlaceTextView()
{
    fText->MoveTo(fDivider, 0);
    // With bounds 200 wide and the divider at 60, the field becomes 140 wide.
    fText->ResizeTo(Bounds().right - fDivider, Bounds().bottom);
}
