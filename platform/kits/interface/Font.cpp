/*
 * Measures text and font height for BFont through a replaceable FontMetrics object, and holds the
 * three shared system fonts. BFont's measuring methods deal with null or empty input first, then
 * load the current pointer from sMetrics and pass themselves along. Until set_font_metrics()
 * installs another object, sEstimated answers from the font size alone.
 */
#include "Font.h"

#include <atomic>
#include <cstring>

namespace {

// Without a window system: an average glyph is a little over half as wide as
// the font is high.
class EstimatedMetrics : public FontMetrics {
public:
    float StringWidth(const BFont& font, const char* text, int32 length) override
    {
        int32 glyphs = 0;
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: "né" is three
        // bytes but two glyphs, so at size 10 it measures 2 * 10 * 0.55 = 11.
        for (int32 i = 0; i < length; ++i)
            glyphs += (static_cast<unsigned char>(text[i]) & 0xc0) != 0x80 ? 1 : 0;
        return glyphs * font.Size() * 0.55f;
    }
    void GetHeight(const BFont& font, font_height* height) override
    {
        height->ascent = font.Size() * 0.8f;
        height->descent = font.Size() * 0.2f;
        height->leading = font.Size() * 0.1f;
    }
};

EstimatedMetrics sEstimated;
std::atomic<FontMetrics*> sMetrics { &sEstimated };

BFont sPlain(B_PLAIN_FACE_KIND);
BFont sBold(B_BOLD_FACE_KIND);
BFont sFixed(B_FIXED_FACE_KIND);

}  // namespace

const BFont* be_plain_font = &sPlain;
const BFont* be_bold_font = &sBold;
const BFont* be_fixed_font = &sFixed;

BFont::BFont() : BFont(be_plain_font) { }

BFont::BFont(font_face_kind kind, float size) : fKind(kind), fSize(size) { }

BFont::BFont(const BFont* font)
{
    if (font != nullptr)
        *this = *font;
}

float BFont::StringWidth(const char* text) const
{
    return text != nullptr ? StringWidth(text, static_cast<int32>(std::strlen(text))) : 0;
}

float BFont::StringWidth(const char* text, int32 length) const
{
    if (text == nullptr || length <= 0)
        return 0;
    return sMetrics.load()->StringWidth(*this, text, length);
}

void BFont::GetHeight(font_height* height) const
{
    if (height != nullptr)
        sMetrics.load()->GetHeight(*this, height);
}

FontMetrics* set_font_metrics(FontMetrics* metrics)
{
    // The previous object is returned so that a caller can put it back; null restores the
    // estimate.
    return sMetrics.exchange(metrics != nullptr ? metrics : &sEstimated);
}

void set_system_font_size(float size)
{
    sPlain.SetSize(size);
    sBold.SetSize(size);
    sFixed.SetSize(size);
}
