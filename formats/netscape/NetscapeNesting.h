#pragma once
// How deep a bookmark file's elements nest, found by one cheap pass over its
// text before the HTML parser sees it. The parser looks through every open
// element for some tags, so its time grows with the square of the nesting:
// a file nested deeper than any browser writes is refused before the parse.
//
// The pass follows the tree builder's rules as far as they close elements
// (end tags in scope, the lists' items closing each other, the paragraph a
// block closes) and otherwise counts an element as open, so what it finds is
// at least as deep as the parser's tree, short of a constant share.

#include <cstddef>
#include <string_view>

// Elements open at once, as far as `limit` + 1: the pass stops there.
size_t NetscapeNestingDepth(std::string_view text, size_t limit);
