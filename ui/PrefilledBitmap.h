#pragma once
// A bitmap that is filled from a pixel array when it is made.

#include <Bitmap.h>

class PrefilledBitmap : public BBitmap {
public:
    // `length` 0 takes as many bytes as the bounds hold.
    PrefilledBitmap(BRect bounds, color_space space, const void* data, int32 length = 0,
        bool acceptsViews = false, bool needsContiguous = false);
};
