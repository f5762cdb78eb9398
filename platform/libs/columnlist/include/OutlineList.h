#pragma once
// The rows of a column list in the order they were added, their outline, which of
// them are shown, where each shown row lies vertically, and the selection.
// Nothing here does per-row work on every call: the shown rows and their tops are
// kept up to date while rows are appended below open folders, and rebuilt once,
// on the next question, after anything else changes them.

#include <cstdint>
#include <vector>

#include <SupportDefs.h>

class CLVListItem;

enum class NavigationKey { Up, Down, Home, End, PageUp, PageDown, Left, Right };

class OutlineList {
public:
    // Appends a row under the closest preceding row of a lower level.
    void Append(CLVListItem* item);
    // Forgets every row without destroying it.
    void Clear();

    int32 CountAll() const { return static_cast<int32>(fRows.size()); }
    CLVListItem* At(int32 index) const;
    int32 IndexOf(const CLVListItem* item) const;
    // Full-list index of the row's parent, or -1 at the top.
    int32 ParentOf(int32 index) const;

    // Returns whether the row's state changed.
    bool SetExpanded(int32 index, bool expanded);

    // Height of a text line in a cell; every row is at least that tall.
    void SetLineHeight(float height);
    float LineHeight() const { return fLineHeight; }
    float RowHeight(int32 index) const;
    // True when every row is as tall as every other (lets a renderer skip asking each).
    bool HasUniformRowHeight() const;

    int32 CountShown() const;
    int32 ShownAt(int32 shownIndex) const;
    // Position among the shown rows, or -1 while the row is hidden in a folder.
    int32 ShownIndexOf(int32 index) const;
    // Top of a shown row in list coordinates (the first row starts at 0).
    float RowTop(int32 index) const;
    float ShownHeight() const;
    // Full-list index of the shown row covering y, or -1.
    int32 RowAtY(float y) const;

    int32 Selection() const { return fSelected; }
    // Selects a row (shown or not), or nothing with -1.
    void Select(int32 index);
    // Moves the selection as the key asks; `pageHeight` is how much of the list is
    // in view. Returns whether anything (selection or outline) changed.
    bool Navigate(NavigationKey key, float pageHeight);

    // Counts every change to the rows' number, outline or heights, for renderers
    // that mirror the list.
    uint64_t StructureGeneration() const { return fGeneration; }
    // Counts Clear() calls: rows below CountAll() keep their place in the
    // outline until the next one.
    uint64_t ClearCount() const { return fClears; }

private:
    void MarkShownDirty();
    void Rebuild() const;
    bool AncestorsOpen(int32 index) const;
    void DeselectIfHidden();

    std::vector<CLVListItem*> fRows;
    std::vector<int32> fParent;
    // Innermost rows of each open outline chain while appending, by level.
    std::vector<int32> fChain;
    float fLineHeight = 16;
    bool fMixedMinHeights = false;
    int32 fSelected = -1;
    uint64_t fGeneration = 0;
    uint64_t fClears = 0;

    mutable bool fShownDirty = false;
    mutable std::vector<int32> fShown;
    mutable std::vector<int32> fShownIndex;
    mutable std::vector<float> fTops = { 0.0f };  // fShown.size() + 1 entries
};
