/*
 * Keeps the rows as one flat list in outline order and derives from it which are shown and where
 * they lie. Append finds a row's parent from the levels; opening, closing or a new line height
 * marks the shown rows as outdated, and the next question about them calls Rebuild. Indices come
 * in two kinds, the place among all rows and the place among the shown ones, and ShownAt and
 * ShownIndexOf convert between them. Rows are not deleted here.
 */
#include "OutlineList.h"

#include <algorithm>

#include "CLVListItem.h"

CLVListItem* OutlineList::At(int32 index) const
{
    if (index < 0 || index >= CountAll())
        return nullptr;
    return fRows[static_cast<size_t>(index)];
}

int32 OutlineList::IndexOf(const CLVListItem* item) const
{
    if (item == nullptr)
        return -1;
    // The hint may be out of date after Clear or when the item went to another list, so it counts
    // only if that place really holds the item. Otherwise the rows are searched.
    if (At(item->fIndexHint) == item)
        return item->fIndexHint;
    const auto found = std::find(fRows.begin(), fRows.end(), item);
    return found == fRows.end() ? -1 : static_cast<int32>(found - fRows.begin());
}

int32 OutlineList::ParentOf(int32 index) const
{
    if (index < 0 || index >= CountAll())
        return -1;
    return fParent[static_cast<size_t>(index)];
}

void OutlineList::Append(CLVListItem* item)
{
    const int32 index = CountAll();
    // fChain holds the last row and its ancestors, with levels rising. For levels 0, 1, 2, 1 the
    // fourth row drops the third and second and gets the first as parent. A skipped level is fine:
    // the nearest lower one is the parent.
    while (!fChain.empty()
        && fRows[static_cast<size_t>(fChain.back())]->OutlineLevel() >= item->OutlineLevel())
        fChain.pop_back();
    const int32 parent = fChain.empty() ? -1 : fChain.back();
    fChain.push_back(index);

    item->fIndexHint = index;
    fRows.push_back(item);
    fParent.push_back(parent);
    if (!fRows.empty() && item->MinHeight() != fRows.front()->MinHeight())
        fMixedMinHeights = true;
    ++fGeneration;

    // Once the shown rows are outdated, Rebuild will cover this row as well.
    if (fShownDirty)
        return;
    // The common case, filling a list: the new row is last, so whether it shows
    // depends only on its parent, and it goes at the end of the shown rows.
    fShownIndex.push_back(-1);
    const bool shown = parent < 0
        || (fShownIndex[static_cast<size_t>(parent)] >= 0
            && (fRows[static_cast<size_t>(parent)]->IsExpanded()
                || !fRows[static_cast<size_t>(parent)]->IsSuperItem()));
    if (shown) {
        fShownIndex.back() = static_cast<int32>(fShown.size());
        fShown.push_back(index);
        // fTops has one entry more than fShown, the bottom of the last row: heights 20, 20 and 30
        // give 0, 20, 40, 70.
        fTops.push_back(fTops.back() + RowHeight(index));
    }
}

void OutlineList::Clear()
{
    fRows.clear();
    fParent.clear();
    fChain.clear();
    fMixedMinHeights = false;
    fSelected = -1;
    ++fGeneration;
    ++fClears;
    // An empty list is fully described by the values set here, so no rebuild is needed. The line
    // height stays.
    fShownDirty = false;
    fShown.clear();
    fShownIndex.clear();
    fTops.assign(1, 0.0f);
}

bool OutlineList::SetExpanded(int32 index, bool expanded)
{
    CLVListItem* item = At(index);
    if (item == nullptr || item->fExpanded == expanded)
        return false;
    item->fExpanded = expanded;
    // Must come before DeselectIfHidden, which would otherwise be answered from the rows shown
    // before the collapse.
    MarkShownDirty();
    if (!expanded)
        DeselectIfHidden();
    return true;
}

void OutlineList::SetLineHeight(float height)
{
    if (height == fLineHeight)
        return;
    fLineHeight = height;
    // Row heights depend on the line height, so all tops have to be added up again.
    MarkShownDirty();
}

float OutlineList::RowHeight(int32 index) const
{
    const CLVListItem* item = At(index);
    return item == nullptr ? 0 : std::max(item->MinHeight(), fLineHeight);
}

bool OutlineList::HasUniformRowHeight() const
{
    return !fMixedMinHeights;
}

void OutlineList::MarkShownDirty()
{
    fShownDirty = true;
    // Raised at once, although the rebuild itself waits for the next question.
    ++fGeneration;
}

void OutlineList::Rebuild() const
{
    if (fTops.empty())
        fTops.assign(1, 0.0f);
    if (!fShownDirty)
        return;
    fShown.clear();
    fShownIndex.assign(fRows.size(), -1);
    fTops.assign(1, 0.0f);
    // A row shows when its parent shows and is open (or is no folder at all).
    for (size_t i = 0; i < fRows.size(); ++i) {
        const int32 parent = fParent[i];
        const bool shown = parent < 0
            || (fShownIndex[static_cast<size_t>(parent)] >= 0
                && (fRows[static_cast<size_t>(parent)]->IsExpanded()
                    || !fRows[static_cast<size_t>(parent)]->IsSuperItem()));
        if (!shown)
            continue;
        fShownIndex[i] = static_cast<int32>(fShown.size());
        fShown.push_back(static_cast<int32>(i));
        fTops.push_back(fTops.back() + RowHeight(static_cast<int32>(i)));
    }
    fShownDirty = false;
}

int32 OutlineList::CountShown() const
{
    Rebuild();
    return static_cast<int32>(fShown.size());
}

int32 OutlineList::ShownAt(int32 shownIndex) const
{
    Rebuild();
    if (shownIndex < 0 || shownIndex >= static_cast<int32>(fShown.size()))
        return -1;
    return fShown[static_cast<size_t>(shownIndex)];
}

int32 OutlineList::ShownIndexOf(int32 index) const
{
    Rebuild();
    if (index < 0 || index >= CountAll())
        return -1;
    return fShownIndex[static_cast<size_t>(index)];
}

float OutlineList::RowTop(int32 index) const
{
    const int32 shown = ShownIndexOf(index);
    // -1 marks a hidden row or a bad index; real tops start at 0.
    return shown < 0 ? -1 : fTops[static_cast<size_t>(shown)];
}

float OutlineList::ShownHeight() const
{
    Rebuild();
    return fTops.back();
}

int32 OutlineList::RowAtY(float y) const
{
    Rebuild();
    if (fShown.empty() || y < 0 || y >= fTops.back())
        return -1;
    // The last top at or above y.
    const auto above = std::upper_bound(fTops.begin(), fTops.end(), y);
    const size_t shown = static_cast<size_t>(above - fTops.begin()) - 1;
    return shown < fShown.size() ? fShown[shown] : -1;
}

bool OutlineList::AncestorsOpen(int32 index) const
{
    // A row has a shown index exactly when no closed folder lies above it.
    return ShownIndexOf(index) >= 0;
}

void OutlineList::DeselectIfHidden()
{
    if (fSelected >= 0 && !AncestorsOpen(fSelected))
        fSelected = -1;
}

void OutlineList::Select(int32 index)
{
    fSelected = (index >= 0 && index < CountAll()) ? index : -1;
}

bool OutlineList::Navigate(NavigationKey key, float pageHeight)
{
    const int32 shownCount = CountShown();
    if (shownCount == 0)
        return false;
    // -1 without a selection, or when the selected row is hidden; Up and Down then enter the list
    // from its end or its start.
    const int32 current = fSelected >= 0 ? ShownIndexOf(fSelected) : -1;
    const int32 last = shownCount - 1;
    int32 target = current;
    switch (key) {
    case NavigationKey::Up:
        target = current < 0 ? last : std::max(0, current - 1);
        break;
    case NavigationKey::Down:
        target = current < 0 ? 0 : std::min(last, current + 1);
        break;
    case NavigationKey::Home:
        target = 0;
        break;
    case NavigationKey::End:
        target = last;
        break;
    case NavigationKey::PageUp:
    case NavigationKey::PageDown: {
        if (current < 0) {
            target = key == NavigationKey::PageUp ? 0 : last;
            break;
        }
        const float top = fTops[static_cast<size_t>(current)];
        // A step of at least the row's own height makes paging leave the row even in a very low
        // view. With rows of 20 and a page of 100, the row at 200 leads to the one at 300 or 100.
        const float step = std::max(pageHeight, RowHeight(fSelected));
        const float y = key == NavigationKey::PageUp ? top - step : top + step;
        // RowAtY rejects the total height itself, so the limit lies half a pixel inside the last
        // row.
        const int32 row = RowAtY(std::clamp(y, 0.0f, ShownHeight() - 0.5f));
        target = ShownIndexOf(row);
        break;
    }
    case NavigationKey::Left: {
        if (fSelected < 0)
            return false;
        const CLVListItem* item = fRows[static_cast<size_t>(fSelected)];
        // The first Left closes an open folder and keeps it selected; the next one moves to the
        // parent.
        if (item->IsSuperItem() && item->IsExpanded())
            return SetExpanded(fSelected, false);
        const int32 parent = ParentOf(fSelected);
        if (parent < 0)
            return false;
        Select(parent);
        return true;
    }
    case NavigationKey::Right: {
        if (fSelected < 0)
            return false;
        const CLVListItem* item = fRows[static_cast<size_t>(fSelected)];
        if (!item->IsSuperItem())
            return false;
        // False on a folder that is already open, so Right does not move into its children.
        return SetExpanded(fSelected, true);
    }
    }
    const int32 row = ShownAt(target);
    // At either end the target is the current row; false tells the caller that there is nothing to
    // redraw.
    if (row == fSelected)
        return false;
    Select(row);
    return true;
}
