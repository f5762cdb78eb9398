/*
 * Builds square picture buttons that differ only in symbol, label and message. The subclasses at
 * the end pass these to the shared constructor, which creates the message and sets the target.
 */
#include "MediaButtons.h"

#include <Looper.h>
#include <Message.h>

namespace {
// A 16-pixel symbol with a few pixels of button around it.
constexpr float kButtonSize = 26;
}  // namespace

MPictureButton::MPictureButton(
    BHandler* target, MediaSymbol symbol, const char* label, uint32 command)
    : BControl(BRect(0, 0, kButtonSize - 1, kButtonSize - 1), label, label,
        command != 0 ? new BMessage(command) : nullptr, B_FOLLOW_NONE, B_WILL_DRAW | B_NAVIGABLE)
    , fSymbol(symbol)
{
    // Without a target, the BControl keeps its default one.
    if (target != nullptr)
        SetTarget(target);
}

minimax MPictureButton::LayoutLimits()
{
    // Equal minimum and maximum stop the button stretching, though a larger rendered minimum still
    // wins.
    return ControlLimits(kButtonSize, kButtonSize, kButtonSize, kButtonSize);
}

MRew::MRew(BHandler* target) : MPictureButton(target, MediaSymbol::Rewind, "Back", MSG_RWD) { }

MFFWD::MFFWD(BHandler* target)
    : MPictureButton(target, MediaSymbol::FastForward, "Forward", MSG_FWD)
{
}

MStop::MStop(BHandler* target) : MPictureButton(target, MediaSymbol::Stop, "Quit", MSG_STP) { }

MEject::MEject(BHandler* target) : MPictureButton(target, MediaSymbol::Eject, "Choose location", 0)
{
}
