#pragma once
// Text measurement with the desktop's fonts, for any thread.

#include <Font.h>

#include <mutex>

class QtFontMetrics : public FontMetrics {
public:
    float StringWidth(const BFont& font, const char* text, int32 length) override;
    void GetHeight(const BFont& font, font_height* height) override;

private:
    std::mutex fMutex;
};
