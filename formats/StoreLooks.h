#pragma once
// Quick looks at a chosen source: whether it can be a store of its kind,
// decided from a few bytes or a bounded look into a folder, never a read of
// the whole store. They refuse only what surely is none; the import tells the rest.

#include <string>

// A Netscape bookmark file: a readable regular file that shows the bookmark
// DOCTYPE or an entry tag, or is too long to tell from its start.
bool looks_like_netscape_file(const char* path, std::string* reason);
// A Favorites tree: a readable folder with a ".url" file in it, at any depth.
bool looks_like_favorites_folder(const char* path, std::string* reason);
// A NetPositive tree: a readable folder with a file typed as a bookmark, or
// carrying a URL attribute, in it at any depth.
bool looks_like_netpositive_folder(const char* path, std::string* reason);
// An Opera hotlist: a readable file that begins with "Opera Hotlist version".
bool looks_like_hotlist_file(const char* path, std::string* reason);
// An XBEL file: a readable file whose start holds an <xbel> element.
bool looks_like_xbel_file(const char* path, std::string* reason);
// A Firefox profile folder holding places.sqlite, or an SQLite database file.
bool looks_like_firefox_profile(const char* path, std::string* reason);
// A Chromium profile or browser folder (a Bookmarks file or "Local State" in
// it), or a file that begins as JSON does.
bool looks_like_chromium_profile(const char* path, std::string* reason);
