#pragma once
// Radio buttons, one per label, indexed from 0 in that order, one above another.
// The selected index is kept here and answered at once, from any thread.

#include <atomic>
#include <initializer_list>
#include <string>
#include <vector>

#include <View.h>

#include "MView.h"

class MRadioGroup : public MView, public BView {
public:
    // The labels, in order; a trailing nullptr is allowed and ends the list.
    template <typename... Labels>
    explicit MRadioGroup(Labels... labels)
        : MRadioGroup(std::initializer_list<const char*> { static_cast<const char*>(labels)... })
    {
    }
    explicit MRadioGroup(std::initializer_list<const char*> labels);
    // Labels known only at run time.
    explicit MRadioGroup(const std::vector<const char*>& labels);

    // Selects the button of that index (out of range: nothing changes).
    virtual void SelectIndex(int32 index);
    // The index of the selected button (0 until another is chosen).
    virtual int32 SelectedIndex() const;

    int32 CountButtons() const { return static_cast<int32>(fLabels.size()); }
    const char* LabelAt(int32 index) const;
    // A tooltip of the button of that index alone, shown where the pointer
    // rests on it (out of range: nothing changes); "" for none.
    void SetButtonHelp(int32 index, const char* text);
    const char* ButtonHelpAt(int32 index) const;

    minimax LayoutLimits() override;
    void LayoutIn(BRect frame) override { Place(this, frame); }
    BView* ElementView() override { return this; }
    const char* PeerKind() const override { return "MRadioGroup"; }

private:
    std::vector<std::string> fLabels;
    std::vector<std::string> fHelp;
    std::atomic<int32> fSelected { 0 };
};
