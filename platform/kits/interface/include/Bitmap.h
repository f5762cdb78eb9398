#pragma once
// Bitmaps. The program's icons are 8-bit bitmaps (B_CMAP8): one byte per pixel,
// an index into the system colour map below; B_TRANSPARENT_8_BIT is clear.
//
// The system colour map is our own:
//   0..215    a 6 x 6 x 6 colour cube: index 36 r + 6 g + b, each of r, g, b
//             in 0..5 standing for 0, 51, 102, 153, 204, 255;
//   216..247  32 greys from black (216) to white (247);
//   248..254  the panel background, shadow, highlight, dark blue, dark red,
//             dark green and light yellow;
//   255       transparent.

#include <vector>

#include <Errors.h>

#include "InterfaceDefs.h"

enum color_space {
    B_NO_COLOR_SPACE = 0,
    B_CMAP8 = 0x0004,
    B_RGB32 = 0x0008,
    B_RGBA32 = 0x2008,
};

constexpr uint8 B_TRANSPARENT_8_BIT = 255;
constexpr uint8 B_TRANSPARENT_MAGIC_CMAP8 = 255;

struct color_map {
    rgb_color color_list[256];
};

const color_map* system_colors();
// The index of the map colour nearest to color (never the transparent one).
uint8 index_for_color(rgb_color color);

class BBitmap {
public:
    BBitmap(
        BRect bounds, color_space space, bool acceptsViews = false, bool needsContiguous = false);
    BBitmap(const BBitmap& other);
    BBitmap& operator=(const BBitmap& other);
    virtual ~BBitmap();

    status_t InitCheck() const { return fStatus; }
    bool IsValid() const { return fStatus == B_OK; }

    BRect Bounds() const { return fBounds; }
    color_space ColorSpace() const { return fSpace; }
    // Whole pixels across and down.
    int32 Width() const;
    int32 Height() const;
    int32 BytesPerRow() const { return fBytesPerRow; }
    void* Bits() { return fBits.data(); }
    const void* Bits() const { return fBits.data(); }
    int32 BitsLength() const { return static_cast<int32>(fBits.size()); }

    // Copies length bytes of data, given in space, to the bitmap from offset on.
    // Only B_CMAP8 data into a B_CMAP8 bitmap is supported (else B_BAD_VALUE).
    // A length of 0 means the whole bitmap.
    void SetBits(const void* data, int32 length, int32 offset, color_space space);
    // The pixel's colour, with alpha 0 for transparent ones.
    rgb_color ColorAt(int32 x, int32 y) const;

private:
    BRect fBounds;
    color_space fSpace;
    int32 fBytesPerRow = 0;
    std::vector<uint8> fBits;
    status_t fStatus = B_NO_INIT;
};
