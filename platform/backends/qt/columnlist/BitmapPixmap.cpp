#include "BitmapPixmap.h"

#include <QCache>
#include <QImage>

#include <Bitmap.h>

#include <cstring>

QPixmap pixmap_for_bitmap(const BBitmap& bitmap)
{
    // Keyed by content, not address: rows may copy the same icon many times,
    // and a freed bitmap's address can come back holding another picture.
    static QCache<QByteArray, QPixmap> cache(256);
    QByteArray key(reinterpret_cast<const char*>(bitmap.Bits()), bitmap.BitsLength());
    key.append(QByteArray::number(bitmap.Width()))
        .append('x')
        .append(QByteArray::number(bitmap.Height()));
    key.append(QByteArray::number(static_cast<int>(bitmap.ColorSpace())));
    if (const QPixmap* cached = cache.object(key))
        return *cached;
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_ARGB32);
    for (int32 y = 0; y < bitmap.Height(); ++y) {
        for (int32 x = 0; x < bitmap.Width(); ++x) {
            const rgb_color color = bitmap.ColorAt(x, y);
            image.setPixel(x, y, qRgba(color.red, color.green, color.blue, color.alpha));
        }
    }
    auto* pixmap = new QPixmap(QPixmap::fromImage(image));
    const QPixmap result = *pixmap;
    cache.insert(key, pixmap);
    return result;
}
