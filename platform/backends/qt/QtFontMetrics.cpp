/*
 * Measures text by turning each BFont into a QFont and asking Qt, under one mutex so that calls on
 * the same object take turns.
 */
#include "QtFontMetrics.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>

namespace {
QFont qt_font(const BFont& font)
{
    QFont qfont = font.Kind() == B_FIXED_FACE_KIND
        ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
        : QApplication::font();
    qfont.setBold(font.Kind() == B_BOLD_FACE_KIND);
    // A size of 0 or less keeps the desktop font's own size.
    if (font.Size() > 0)
        qfont.setPointSizeF(font.Size());
    return qfont;
}
}  // namespace

float QtFontMetrics::StringWidth(const BFont& font, const char* text, int32 length)
{
    std::lock_guard lock(fMutex);
    // length counts UTF-8 bytes, not characters.
    return static_cast<float>(
        QFontMetricsF(qt_font(font)).horizontalAdvance(QString::fromUtf8(text, length)));
}

void QtFontMetrics::GetHeight(const BFont& font, font_height* height)
{
    std::lock_guard lock(fMutex);
    QFontMetricsF metrics(qt_font(font));
    height->ascent = static_cast<float>(metrics.ascent());
    height->descent = static_cast<float>(metrics.descent());
    height->leading = static_cast<float>(metrics.leading());
}
