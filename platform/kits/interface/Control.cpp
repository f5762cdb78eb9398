/*
 * Gives a view a label, a value and an enabled state, and sends a message when it is clicked or
 * activated by key. Both inputs end in Invoke(), which adds the value and the control to a copy of
 * the message.
 */
#include "Control.h"

#include <Message.h>

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
    uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags)
    , BInvoker(message, nullptr, nullptr)
    , fLabel(label != nullptr ? label : "")
{
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
    SetLowColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}

BControl::~BControl() = default;

void BControl::SetLabel(const char* label)
{
    fLabel = label != nullptr ? label : "";
    Changed();
}

void BControl::SetValue(int32 value)
{
    // An unchanged value returns early, so Changed() runs only for a real change.
    if (value == fValue)
        return;
    fValue = value;
    Changed();
}

void BControl::SetEnabled(bool enabled)
{
    if (enabled == fEnabled)
        return;
    fEnabled = enabled;
    Changed();
}

status_t BControl::Invoke(BMessage* message)
{
    if (message == nullptr)
        message = Message();
    if (message == nullptr)
        return B_BAD_VALUE;
    // Works on a copy, because adding to the stored message would pile up another "be:value" on
    // each invocation.
    BMessage copy(*message);
    copy.AddInt32("be:value", fValue);
    copy.AddPointer("source", this);
    return BInvoker::Invoke(&copy);
}

void BControl::MouseDown(BPoint)
{
    if (fEnabled)
        Invoke();
}

void BControl::KeyDown(const char* bytes, int32 numBytes)
{
    // Text of several bytes never activates the control.
    if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER) && fEnabled)
        Invoke();
}
