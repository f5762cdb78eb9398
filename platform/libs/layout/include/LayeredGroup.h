#pragma once
// Elements stacked in one place, one shown at a time (at first element 0). The
// group can hold any of them: its limits are the union of its layers'.

#include <initializer_list>
#include <vector>

#include <View.h>

#include "MView.h"

class LayeredGroup : public MView, public BView {
public:
    // The layers, in order; a trailing nullptr is allowed and ends the list.
    template <typename... Elements>
    explicit LayeredGroup(Elements... elements)
        : LayeredGroup(std::initializer_list<MView*> { static_cast<MView*>(elements)... })
    {
    }
    explicit LayeredGroup(std::initializer_list<MView*> layers);

    // Shows layer `index` and hides the one shown before; out of range does nothing.
    void ActivateLayer(int32 index);
    int32 ActiveLayer() const { return fActive; }
    int32 CountLayers() const { return static_cast<int32>(fLayers.size()); }
    MView* LayerAt(int32 index) const;

    minimax LayoutLimits() override;
    void LayoutIn(BRect frame) override;
    BView* ElementView() override { return this; }
    const char* PeerKind() const override { return "LayeredGroup"; }

private:
    std::vector<MView*> fLayers;
    int32 fActive = 0;
};
