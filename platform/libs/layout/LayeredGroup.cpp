/*
 * Stacks several layouts in one area and shows one of them at a time. The group's limits are the
 * largest of its layers' limits, and each layer is centred in the area within its own. LayoutIn
 * reads the limits stored in the layers, so LayoutLimits has to run first.
 */
#include "LayeredGroup.h"

#include <algorithm>
#include <cmath>

LayeredGroup::LayeredGroup(std::initializer_list<MView*> layers)
    : BView(BRect(0, 0, 0, 0), "LayeredGroup", B_FOLLOW_NONE, 0)
{
    for (MView* layer : layers) {
        if (layer == nullptr)
            break;
        fLayers.push_back(layer);
        AddChild(layer->ElementView());
        // The first layer stays visible; ActivateLayer relies on this, as it hides just the active
        // layer.
        if (fLayers.size() > 1)
            layer->ElementView()->Hide();
    }
}

MView* LayeredGroup::LayerAt(int32 index) const
{
    if (index < 0 || index >= CountLayers())
        return nullptr;
    return fLayers[static_cast<size_t>(index)];
}

void LayeredGroup::ActivateLayer(int32 index)
{
    if (index < 0 || index >= CountLayers() || index == fActive)
        return;
    fLayers[static_cast<size_t>(fActive)]->ElementView()->Hide();
    fActive = index;
    fLayers[static_cast<size_t>(fActive)]->ElementView()->Show();
    Changed();
}

minimax LayeredGroup::LayoutLimits()
{
    std::vector<minimax> layers;
    layers.reserve(fLayers.size());
    for (MView* layer : fLayers)
        layers.push_back(layer->LayoutLimits());
    // layer_limits combines sizes only, so the group's own weight is carried over.
    const float weight = limits.weight;
    limits = layer_limits(layers);
    limits.weight = weight;
    return limits;
}

void LayeredGroup::LayoutIn(BRect frame)
{
    Place(this, frame);
    const float width = PixelWidth(frame), height = PixelHeight(frame);
    // Every layer is laid out, shown or not, so that switching needs no layout.
    for (MView* layer : fLayers) {
        // With a maximum of 100 in a width of 301, w is 100 and x is floor(100.5) = 100. A layer
        // whose minimum exceeds the area starts at 0 and runs over its far edge.
        const float w = std::clamp(width, layer->limits.minWidth, layer->limits.maxWidth);
        const float h = std::clamp(height, layer->limits.minHeight, layer->limits.maxHeight);
        const float x = std::max(0.0f, std::floor((width - w) / 2));
        const float y = std::max(0.0f, std::floor((height - h) / 2));
        layer->LayoutIn(BRect(x, y, x + w - 1, y + h - 1));
    }
}
