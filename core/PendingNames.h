#pragma once
// The base names of bookmarks that are still being written into one folder,
// kept so that a folder made beside them waits for them only where they could
// take a name it may take.
//
// Both folder stores name a clashing entry by appending to its base ("News 1",
// "News (2)", "News (2).url"), so every name an entry may end up with begins
// with its base: two entries whose bases are not prefixes of each other never
// compete for a name, whatever order they are made in. They then touch
// different names of the folder, and what making one gives (made, taken, an
// error) does not hang on the others: the outcomes are those of making them
// one after the other, a failing write's included. Bases are compared
// without ASCII case, and only up to the first byte that is not ASCII, which
// counts as matching anything from there on: a file system that ignores case
// folds ASCII letters only among the ASCII bytes, and keeps a character's base
// letter first when it normalises, but may fold other characters into anything,
// an ASCII letter too (U+212A KELVIN SIGN is "k"). So bases that differ at an
// ASCII byte before either ends are different names on every file system.
// Besides, a name with '~' may be another entry's short name on FAT, and a
// folder's beginning with '.' may be the hidden name a bookmark is being
// written under: those always count as meeting.

#include <set>
#include <string>

class PendingNames {
public:
    // A bookmark to be written under `base` or one of the names made from it.
    void Add(const std::string& base);
    void Clear();
    bool Empty() const { return fKeys.empty(); }

    // True when a folder of base `base`, made now, might take a name one of
    // the bookmarks may take, or take it for their timing.
    bool MayMeet(const std::string& base) const;

private:
    std::set<std::string> fKeys;  // each base's comparable part, see above
    bool fAnyShortName = false;   // a base with '~', which meets every folder
};
