#pragma once
// Children placed one after another along an axis; the base of HGroup and VGroup.
// Each child gets its minimum length, the rest is shared by weight up to each
// child's maximum; across the axis a child gets the group's size up to its own
// maximum, centred.

#include <initializer_list>
#include <vector>

#include <View.h>

#include "MView.h"

class MGroup : public MView, public BView {
public:
    MGroup(LayoutAxis axis, const char* name, std::initializer_list<MView*> children);

    minimax LayoutLimits() override;
    void LayoutIn(BRect frame) override;
    BView* ElementView() override { return this; }

    int32 CountElements() const { return static_cast<int32>(fElements.size()); }
    MView* ElementAt(int32 index) const;
    LayoutAxis Axis() const { return fAxis; }

private:
    LayoutAxis fAxis;
    std::vector<MView*> fElements;
};
