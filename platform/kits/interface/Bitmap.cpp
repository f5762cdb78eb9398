/*
 * Provides the 256-entry system palette and bitmaps whose 8-bit pixels are indexes into it. The
 * palette is built once on first use and then shared by the nearest-colour search and by
 * ColorAt(). A bitmap settles its row length and status in the constructor, and the pixel methods
 * check that status before they touch the buffer.
 */
#include "Bitmap.h"

#include <cmath>
#include <cstring>

namespace {

color_map make_system_colors()
{
    color_map map {};
    static const uint8 kLevels[6] = { 0, 51, 102, 153, 204, 255 };
    // Entries 0 to 215 form a 6x6x6 colour cube: r 1, g 2, b 3 lands at 36 + 12 + 3 = 51 and holds
    // (51, 102, 153).
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                map.color_list[36 * r + 6 * g + b] = make_color(kLevels[r], kLevels[g], kLevels[b]);
    for (int i = 0; i < 32; ++i) {
        // Spreads 32 greys evenly from 0 to 255; i = 16 gives 131.6, rounded to 132.
        uint8 grey = static_cast<uint8>(std::lround(i * 255.0 / 31));
        map.color_list[216 + i] = make_color(grey, grey, grey);
    }
    map.color_list[248] = make_color(216, 216, 216);  // panel background
    map.color_list[249] = make_color(152, 152, 152);  // shadow
    map.color_list[250] = make_color(240, 240, 240);  // highlight
    map.color_list[251] = make_color(0, 0, 128);
    map.color_list[252] = make_color(128, 0, 0);
    map.color_list[253] = make_color(0, 112, 0);
    map.color_list[254] = make_color(255, 255, 200);
    map.color_list[255] = make_color(255, 255, 255, 0);
    return map;
}

int32 bytes_per_pixel(color_space space)
{
    switch (space) {
    case B_CMAP8:
        return 1;
    case B_RGB32:
    case B_RGBA32:
        return 4;
    default:
        // Zero marks an unsupported format, which the bitmap constructor turns into B_BAD_VALUE.
        return 0;
    }
}

}  // namespace

const color_map* system_colors()
{
    // The language runs this initialisation once, even when several threads make the first call
    // together.
    static const color_map sMap = make_system_colors();
    return &sMap;
}

uint8 index_for_color(rgb_color color)
{
    const color_map* map = system_colors();
    int best = 0;
    long bestDistance = -1;
    // Stops before entry 255, the one with zero alpha, so an opaque entry is always chosen. The
    // alpha of color itself is ignored.
    for (int i = 0; i < 255; ++i) {
        const rgb_color& c = map->color_list[i];
        long dr = c.red - color.red, dg = c.green - color.green, db = c.blue - color.blue;
        long distance = dr * dr + dg * dg + db * db;
        // On a tie the lower index stays: white is found at 215 in the cube, not at 247 among the
        // greys.
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return static_cast<uint8>(best);
}

BBitmap::BBitmap(BRect bounds, color_space space, bool, bool) : fBounds(bounds), fSpace(space)
{
    int32 perPixel = bytes_per_pixel(space);
    if (!bounds.IsValid() || perPixel == 0) {
        fStatus = B_BAD_VALUE;
        // Leaves before the buffer is sized, which is why the other methods must test fStatus.
        return;
    }
    // Rows are padded to whole 32-bit words.
    fBytesPerRow = (Width() * perPixel + 3) / 4 * 4;
    // A B_CMAP8 row 5 pixels wide takes (5 + 3) / 4 * 4 = 8 bytes, three of them padding.
    fBits.assign(
        static_cast<size_t>(fBytesPerRow) * Height(), space == B_CMAP8 ? B_TRANSPARENT_8_BIT : 0);
    fStatus = B_OK;
}

BBitmap::BBitmap(const BBitmap& other) = default;
BBitmap& BBitmap::operator=(const BBitmap& other) = default;
BBitmap::~BBitmap() = default;

int32 BBitmap::Width() const
{
    // The edges are inclusive: a rectangle from 0 to 15 is 16 pixels wide.
    return fBounds.IntegerWidth() + 1;
}
int32 BBitmap::Height() const
{
    return fBounds.IntegerHeight() + 1;
}

void BBitmap::SetBits(const void* data, int32 length, int32 offset, color_space space)
{
    // Only 8-bit data into an 8-bit bitmap is taken; anything else is ignored without an error.
    if (data == nullptr || fStatus != B_OK || space != B_CMAP8 || fSpace != B_CMAP8 || offset < 0)
        return;
    if (length == 0)
        length = Width() * Height();
    // The data comes unpadded, row after row.
    const uint8* source = static_cast<const uint8*>(data);
    for (int32 i = 0; i < length; ++i) {
        int32 pixel = offset + i;
        // Converts an unpadded position to a padded one: at width 5, pixel 7 is x 2, y 1 and goes
        // to byte 1 * 8 + 2 = 10.
        int32 x = pixel % Width(), y = pixel / Width();
        // Data running past the last row is dropped instead of written beyond the buffer.
        if (y >= Height())
            break;
        fBits[static_cast<size_t>(y) * fBytesPerRow + x] = source[i];
    }
}

rgb_color BBitmap::ColorAt(int32 x, int32 y) const
{
    if (fStatus != B_OK || x < 0 || y < 0 || x >= Width() || y >= Height())
        return make_color(0, 0, 0, 0);
    const uint8* pixel = fBits.data() + static_cast<size_t>(y) * fBytesPerRow
        + static_cast<size_t>(x) * bytes_per_pixel(fSpace);
    if (fSpace == B_CMAP8)
        return system_colors()->color_list[*pixel];
    // 32-bit pixels are stored blue, green, red, alpha.
    return make_color(pixel[2], pixel[1], pixel[0], fSpace == B_RGBA32 ? pixel[3] : 255);
}
