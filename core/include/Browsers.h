#pragma once
// The browser codes and where each browser keeps its bookmarks.

#include <SupportDefs.h>

enum : int32 {
    BROWSER_NETPOSITIVE = 0,
    BROWSER_NETSCAPE = 1,
    BROWSER_EXPLORER = 2,
    BROWSER_OPERA = 3,
};

// Real locations in the user's home folder; an unset path takes them as its
// default where they exist.
extern const char* const PATH_NETPOSITIVE;
extern const char* const PATH_OPERA;
// Hints only: the part in angle brackets is a place that only the user knows.
extern const char* const PATH_NETSCAPE;
extern const char* const PATH_EXPLORER;
