#pragma once
// Pixmaps of the platform's bitmaps, made once per distinct picture.

#include <QPixmap>

class BBitmap;

// The bitmap as a pixmap, its transparent pixels clear. Pictures with the same
// size and pixels share one pixmap. GUI thread only.
QPixmap pixmap_for_bitmap(const BBitmap& bitmap);
