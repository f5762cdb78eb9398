#pragma once
// The four 16 x 16 icons of the selection list: B_CMAP8 pixel arrays (index
// 255 is transparent) and the shared bitmaps made from them once.

#include <array>

#include <SupportDefs.h>

class BBitmap;

using IconPixels = std::array<uint8, 256>;  // 16 rows of 16, top row first

extern const IconPixels Folder_Icon;    // a folder
extern const IconPixels Bookmark_Icon;  // a tilted page
extern const IconPixels CheckOn_Icon;   // a tick
extern const IconPixels CheckOff_Icon;  // a small cross

// Null until MakeIconBitmaps(); then shared by every row for the rest of the run.
extern BBitmap* Folder_MICN;
extern BBitmap* Bookmark_MICN;
extern BBitmap* CheckOn_MICN;
extern BBitmap* CheckOff_MICN;

// Makes the four bitmaps, in the order above, the first time it is called.
void MakeIconBitmaps();
