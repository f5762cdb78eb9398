#pragma once
// A view that the user operates: it has a label, a value, can be disabled, and
// invokes its message when operated.

#include <string>

#include "Invoker.h"
#include "View.h"

enum : int32 {
    B_CONTROL_OFF = 0,
    B_CONTROL_ON = 1,
};

class BControl : public BView, public BInvoker {
public:
    // Takes ownership of message.
    BControl(BRect frame, const char* name, const char* label, BMessage* message,
        uint32 resizingMode, uint32 flags);
    ~BControl() override;

    virtual void SetLabel(const char* label);
    const char* Label() const { return fLabel.c_str(); }
    virtual void SetValue(int32 value);
    int32 Value() const { return fValue; }
    virtual void SetEnabled(bool enabled);
    bool IsEnabled() const { return fEnabled; }

    // Adds "be:value" (the value) and "source" (this control) to the copy sent.
    status_t Invoke(BMessage* message = nullptr) override;

    const char* PeerKind() const override { return "BControl"; }

    // A plain control: a click inside it invokes it when enabled.
    void MouseDown(BPoint where) override;
    void KeyDown(const char* bytes, int32 numBytes) override;

private:
    std::string fLabel;
    int32 fValue = B_CONTROL_OFF;
    bool fEnabled = true;
};
