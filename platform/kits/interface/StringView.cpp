/*
 * Keeps a text and its alignment, asks for a refresh when either is set, and reports the size the
 * text needs in the view's font.
 */
#include "StringView.h"

BStringView::BStringView(
    BRect frame, const char* name, const char* text, uint32 resizingMode, uint32 flags)
    : BView(frame, name, resizingMode, flags), fText(text != nullptr ? text : "")
{
    SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}

BStringView::~BStringView() = default;

void BStringView::SetText(const char* text)
{
    fText = text != nullptr ? text : "";
    Changed();
}

void BStringView::SetAlignment(alignment flag)
{
    fAlignment = flag;
    Changed();
}

void BStringView::GetPreferredSize(float* width, float* height)
{
    font_height metrics;
    GetFontHeight(&metrics);
    if (width != nullptr)
        *width = StringWidth(fText.c_str());
    // At size 10 the estimated metrics give 8 + 2 + 1 = 11.
    if (height != nullptr)
        *height = metrics.ascent + metrics.descent + metrics.leading;
}
