#pragma once
// The Bookmarks file's JSON: read into a store, written from one, and the
// checksum Chromium checks on load.

#include <string>
#include <string_view>

#include "ChromiumResult.h"
#include "ChromiumTree.h"

constexpr size_t kChromiumParsePadding = 16;

// Reads a Bookmarks file's bytes. Refuses, saying where and why, what is not
// whole JSON, not UTF-8, or not a Bookmarks file of version 1. `name` is how
// the message names the file.
ChromiumResult ParseChromiumBookmarks(
    std::string_view bytes, const std::string& name, ChromiumStore* store);
// The same, reading the texts where they stand in the bytes, which it spoils.
// The parser's SIMD reads go up to 16 bytes past the end of the text, so the
// string must hold room for that many more (it is grown where it does not).
ChromiumResult ParseChromiumBookmarksInPlace(
    std::string* bytes, const std::string& name, ChromiumStore* store);

// The file for a store whose ids and GUIDs are in order, with the checksum
// of what it holds; every member read is written back, in its place.
std::string EncodeChromiumBookmarks(const ChromiumStore& store);

// MD5 over every node in Chromium's order (the bookmark bar, other, mobile;
// each node before its children): its id, its title as UTF-16, then "url" and
// the URL for a bookmark or "folder" for a folder; in lower-case hexadecimal.
std::string ChromiumChecksum(const ChromiumStore& store);
