#pragma once
// Buttons with the rewind, fast-forward, stop and eject symbols. Each posts its
// message to its target when clicked: by default MSG_RWD, MSG_FWD and MSG_STP
// (the eject button has none until SetMessage gives it one).

#include <Control.h>

#include "MView.h"

enum : uint32 {
    MSG_RWD = '!rwd',
    MSG_FWD = '!fwd',
    MSG_STP = '!stp',
};

enum class MediaSymbol { Rewind, FastForward, Stop, Eject };

class MPictureButton : public MView, public BControl {
public:
    // `command` 0 makes a button without a message.
    MPictureButton(BHandler* target, MediaSymbol symbol, const char* label, uint32 command);

    MediaSymbol Symbol() const { return fSymbol; }

    minimax LayoutLimits() override;
    void LayoutIn(BRect frame) override { Place(this, frame); }
    BView* ElementView() override { return this; }
    const char* PeerKind() const override { return "MPictureButton"; }

private:
    MediaSymbol fSymbol;
};

class MRew : public MPictureButton {
public:
    explicit MRew(BHandler* target);
};

class MFFWD : public MPictureButton {
public:
    explicit MFFWD(BHandler* target);
};

class MStop : public MPictureButton {
public:
    explicit MStop(BHandler* target);
};

class MEject : public MPictureButton {
public:
    explicit MEject(BHandler* target);
};
