/*
 * Builds a BBitmap whose pixels are copied from the caller's data during construction.
 */
#include "PrefilledBitmap.h"

PrefilledBitmap::PrefilledBitmap(BRect bounds, color_space space, const void* data, int32 length,
    bool acceptsViews, bool needsContiguous)
    : BBitmap(bounds, space, acceptsViews, needsContiguous)
{
    SetBits(data, length, 0, space);
}
