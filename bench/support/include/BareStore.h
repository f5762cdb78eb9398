#pragma once
// The floor of a conversion: the least file system work that reads a store or
// writes one, spread over a number of threads. No records, no handlers: what
// the conversion does on top of this is what a benchmark compares.

#include <string>
#include <vector>

#include <SupportDefs.h>

enum class BareKind { NetPositive, Explorer };

// What a read found, enough to write the same bookmarks into the other store.
struct BareTree {
    struct Bookmark {
        int32 folder;       // index into folders
        std::string title;  // NetPositive: META:title; Explorer: the name less ".url"
        std::string url;
    };
    std::vector<std::string> folders;  // below the root, relative to it, parents first
    std::vector<Bookmark> bookmarks;
};

// One listing per folder and, per file, the two attribute reads (NetPositive)
// or one open, one read of the first 1024 bytes and a close (Explorer); the
// folders are shared out among `threads` threads as they are found. Returns
// "" or what went wrong.
std::string ReadBareStore(const std::string& root, BareKind kind, int32 threads, BareTree* tree);

// Into the existing, empty folder root: per folder one mkdir, per bookmark one
// exclusive create, its four attributes (NetPositive) or its data (Explorer),
// and one close, as the conversion names and fills them; the folders of each
// depth are shared out among `threads` threads once their parents exist.
// Returns "" or what went wrong.
std::string WriteBareStore(
    const std::string& root, BareKind kind, const BareTree& tree, int32 threads);

// The same for a chain of folders, each inside the one before, at any depth:
// every folder reached below its parent's descriptor, down the chain on one
// thread, each folder's files read or written on `threads` threads.
std::string ReadBareChain(const std::string& root, BareKind kind, int32 threads, BareTree* tree);
std::string WriteBareChain(
    const std::string& root, BareKind kind, const BareTree& tree, int32 threads);
