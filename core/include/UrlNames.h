#pragma once
// The name of a bookmark that has no title: its URL's host and path, as the
// browsers show such a bookmark and as Windows names a shortcut of its own.

#include <string>
#include <string_view>

struct Bookmark;

// True for a title that shows nothing: empty, or only white space (ASCII's,
// the no-break space and the ideographic space).
bool is_blank_title(std::string_view title);

// "https://user@example.com:8080/a/b/?q#f" is "example.com:8080/a/b": the
// scheme, any user and password, the query, the fragment and the slashes at
// the end go. A URL without a host ("mailto:…", "javascript:…", "file:///…")
// or without a scheme is named by itself. White space and control characters
// become single spaces, none at either end.
std::string url_name(std::string_view url);

// What the list shows as the record's title: its own, or for a bookmark
// without one the name of its URL, made in `made` (a list of many rows makes
// no copy of the titles it has).
const char* shown_title(const Bookmark& record, std::string& made);
