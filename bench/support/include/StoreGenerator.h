#pragma once
// Writes bookmark stores to convert: a folder tree of a given number of
// folders (`branching` below each, breadth first: 1 makes one chain of
// folders, each inside the one before) with the bookmarks dealt out over them
// in turn, as NetPositive files with attributes or as Favorites files. The
// folders are reached from their parents' descriptors, so a tree may be
// deeper than any path.

#include <string>

#include <SupportDefs.h>

struct StoreShape {
    int32 bookmarks;
    int32 folders;
    int32 branching = 10;
};

// Both return an empty string on success, or what went wrong.
std::string WriteNetPositiveStore(const std::string& root, const StoreShape& shape);
std::string WriteExplorerStore(const std::string& root, const StoreShape& shape);
