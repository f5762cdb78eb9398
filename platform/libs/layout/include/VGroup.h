#pragma once
// Elements one above another, top to bottom.

#include <cstddef>

#include "MGroup.h"

class VGroup : public MGroup {
public:
    // The elements, in order; a trailing nullptr is allowed and ends the list.
    template <typename... Elements>
    explicit VGroup(Elements... elements)
        : MGroup(LayoutAxis::Vertical, "VGroup", { static_cast<MView*>(elements)... })
    {
    }
    const char* PeerKind() const override { return "VGroup"; }
};
