/*
 * Constructs the text view with a placeholder frame and given limits.
 */
#include "MStringView.h"

MStringView::MStringView(const char* text, alignment align, const minimax& size)
    : BStringView(BRect(0, 0, 0, 0), "MStringView", text)
{
    SetAlignment(align);
    limits = size;
}
