#pragma once
// Elements side by side, left to right.

#include <cstddef>

#include "MGroup.h"

class HGroup : public MGroup {
public:
    // The elements, in order; a trailing nullptr is allowed and ends the list.
    template <typename... Elements>
    explicit HGroup(Elements... elements)
        : MGroup(LayoutAxis::Horizontal, "HGroup", { static_cast<MView*>(elements)... })
    {
    }
    const char* PeerKind() const override { return "HGroup"; }
};
