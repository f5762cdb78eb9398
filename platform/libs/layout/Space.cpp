/*
 * Stores a gap's or filler's limits and places it where told.
 */
#include "Space.h"

Space::Space() : Space(minimax()) { }

Space::Space(const minimax& size) : BView(BRect(0, 0, 0, 0), "Space", B_FOLLOW_NONE, 0)
{
    limits = size;
}

void Space::LayoutIn(BRect frame)
{
    Place(this, frame);
}
