/*
 * Turns letter drawings into 16 x 16 palette-indexed pixel arrays, and those into four bitmaps
 * that the list rows share. FromArt runs each letter through PaletteIndex to fill the constant
 * arrays; MakeIconBitmaps later wraps each array in a bitmap and publishes it through a global
 * pointer. BookmarkItem's constructors copy those pointers, so the bitmaps have to be made before
 * the first row.
 */
#include "Icons.h"

#include <mutex>

#include "PrefilledBitmap.h"

namespace {

// One letter per pixel, so the pictures can be read and touched up here.
constexpr uint8 cube(int r, int g, int b)
{
    // Each part runs from 0 to 5, giving 0 to 215; cube(5, 4, 1) is 180 + 24 + 1 = 205.
    return static_cast<uint8>(36 * r + 6 * g + b);
}

// Case matters: 'G' is page grey, 'g' tick green. An unlisted letter becomes transparent, so a
// typo leaves a hole in the picture.
constexpr uint8 PaletteIndex(char letter)
{
    switch (letter) {
    case 'K':
        return 216;  // black outline
    case 'W':
        return 247;  // white paper
    case 'G':
        return 233;  // grey page edge
    case 'Y':
        return cube(5, 4, 1);  // folder yellow
    case 'L':
        return cube(5, 5, 3);  // folder highlight
    case 'O':
        return cube(4, 3, 0);  // folder shade
    case 'B':
        return cube(1, 2, 4);  // blue lines of text
    case 'g':
        return cube(0, 4, 0);  // tick green
    case 'd':
        return cube(0, 2, 0);  // tick shade
    case 'R':
        return cube(5, 0, 0);  // cross red
    case 'r':
        return cube(3, 0, 0);  // cross shade
    default:
        return 255;  // '.': transparent
    }
}

// The type fixes the number of rows but not their length, so each string needs its 16 letters.
constexpr IconPixels FromArt(const char* const (&rows)[16])
{
    IconPixels pixels {};
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            pixels[y * 16 + x] = PaletteIndex(rows[y][x]);
    return pixels;
}

constexpr const char* kFolderArt[16] = {
    "................",
    "................",
    ".KKKKK..........",
    "KLLLLLK.........",
    "KOOOOOOKKKKKKKK.",
    "KYLLLLLLLLLLLLYK",
    "KYYYYYYYYYYYYYOK",
    "KYYYYYYYYYYYYYOK",
    "KYYYYYYYYYYYYYOK",
    "KYYYYYYYYYYYYYOK",
    "KYYYYYYYYYYYYYOK",
    "KYYYYYYYYYYYYYOK",
    "KYYYYYYYYYYYYYOK",
    "KOOOOOOOOOOOOOOK",
    ".KKKKKKKKKKKKKK.",
    "................",
};

constexpr const char* kPageArt[16] = {
    "......KK........",
    "....KKWWKK......",
    "..KKWWWWWWKK....",
    ".KWWBBWWWWWWK...",
    ".KWWWWBBWWWWWK..",
    "..KWBBWWBBWWWK..",
    "..KWWWBBWWBBWWK.",
    "...KWBBWWBBWWWK.",
    "...KWWWBBWWBBWWK",
    "....KWBBWWBBWWGK",
    "....KWWWBBWWWGK.",
    ".....KWWWWWWGKK.",
    ".....KWWWWWGKK..",
    "......KWWGKK....",
    "......KKKK......",
    "................",
};

constexpr const char* kTickArt[16] = {
    "................",
    "................",
    "............KK..",
    "...........KggK.",
    "..........KggdK.",
    ".........KggdK..",
    "..KK....KggdK...",
    ".KggK..KggdK....",
    ".KdggKKggdK.....",
    "..KdgggggK......",
    "...KdgggK.......",
    "....KdgK........",
    ".....KK.........",
    "................",
    "................",
    "................",
};

constexpr const char* kCrossArt[16] = {
    "................",
    "................",
    "................",
    "................",
    "....KK....KK....",
    "...KRRK..KRRK...",
    "....KRRKKRRK....",
    ".....KRRRRK.....",
    "......KRRK......",
    ".....KRRRRK.....",
    "....KRRKKRRK....",
    "...KRrK..KrRK...",
    "....KK....KK....",
    "................",
    "................",
    "................",
};

BBitmap* MakeIcon(const IconPixels& pixels)
{
    // BRect edges are inclusive, so 0 to 15 spans 16 pixels.
    return new PrefilledBitmap(BRect(0, 0, 15, 15), B_CMAP8, pixels.data(), 0, false, false);
}

}  // namespace

// The extern declarations in Icons.h give these constants external linkage; a namespace-scope
// const is otherwise local to its source file.
const IconPixels Folder_Icon = FromArt(kFolderArt);
const IconPixels Bookmark_Icon = FromArt(kPageArt);
const IconPixels CheckOn_Icon = FromArt(kTickArt);
const IconPixels CheckOff_Icon = FromArt(kCrossArt);

BBitmap* Folder_MICN = nullptr;
BBitmap* Bookmark_MICN = nullptr;
BBitmap* CheckOn_MICN = nullptr;
BBitmap* CheckOff_MICN = nullptr;

void MakeIconBitmaps()
{
    static std::once_flag made;
    // Callers arriving at the same time wait here until the first has set all four pointers.
    std::call_once(made, [] {
        Folder_MICN = MakeIcon(Folder_Icon);
        Bookmark_MICN = MakeIcon(Bookmark_Icon);
        CheckOn_MICN = MakeIcon(CheckOn_Icon);
        CheckOff_MICN = MakeIcon(CheckOff_Icon);
    });
}
