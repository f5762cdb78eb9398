#pragma once
// Fonts: a size and a face. How wide a text is comes from the window system
// (the desktop's own font under Qt); without one, a fixed estimate is used.

#include <SupportDefs.h>

struct font_height {
    float ascent;
    float descent;
    float leading;
};

enum font_face_kind {
    B_PLAIN_FACE_KIND,
    B_BOLD_FACE_KIND,
    B_FIXED_FACE_KIND,
};

enum : uint32 {
    B_FONT_SIZE = 0x0004,
    B_FONT_ALL = 0x01ff,
};

class BFont {
public:
    BFont();
    explicit BFont(font_face_kind kind, float size = 12.0f);
    BFont(const BFont* font);

    void SetSize(float size) { fSize = size; }
    float Size() const { return fSize; }
    font_face_kind Kind() const { return fKind; }

    float StringWidth(const char* text) const;
    float StringWidth(const char* text, int32 length) const;
    void GetHeight(font_height* height) const;

    bool operator==(const BFont& other) const = default;

private:
    font_face_kind fKind = B_PLAIN_FACE_KIND;
    float fSize = 12.0f;
};

extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;

// The measuring side of a window system.
class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    virtual float StringWidth(const BFont& font, const char* text, int32 length) = 0;
    virtual void GetHeight(const BFont& font, font_height* height) = 0;
};

// Installs the metrics later measurements use; returns the one replaced.
FontMetrics* set_font_metrics(FontMetrics* metrics);
// Sets the size of the three system fonts (backends, before windows are made).
void set_system_font_size(float size);
