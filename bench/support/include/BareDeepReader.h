#pragma once
// The bare reader of BareStore.h reached by descriptors instead of paths, so
// that it reads a tree of any depth (a chain of 1,000 folders has paths far
// beyond what one system call takes): every folder is opened below its
// parent's descriptor, every NetPositive file opened below its folder's and
// its two attributes read through that descriptor (as the import reads
// them), every Explorer file opened, read for its first 1024 bytes and closed.

#include <string>

#include <SupportDefs.h>

#include "BareStore.h"

struct BareCounts {
    int32 folders = 0;    // below the root
    int32 bookmarks = 0;  // files read whole (both attributes, or a URL line)
};

// The folders are shared out among `threads` threads as they are found.
// Returns "" or what went wrong.
std::string ReadBareStoreByDescriptors(
    const std::string& root, BareKind kind, int32 threads, BareCounts* counts);
