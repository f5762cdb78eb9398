#pragma once
// The entries of a Netscape bookmark file, read from the tree that an HTML5
// parser builds of it, in document order.

#include <string_view>
#include <vector>

#include "NetscapeEntry.h"

// Appends the entries of the UTF-8 text to *entries. False, with nothing
// appended, when the text is no bookmark file: it has neither the bookmark
// DOCTYPE nor any <DT> holding an <H3> or an <A HREF>.
bool ReadNetscapeEntries(std::string_view text, std::vector<NetscapeEntry>* entries);
