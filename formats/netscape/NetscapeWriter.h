#pragma once
// A bookmark file's text the way the browsers write it, so that every one of
// them imports it: the standard header, nested <DL><p> lists indented four
// spaces a level, UTF-8 throughout.

#include <string>

#include "NetscapeTree.h"

std::string WriteNetscapeFile(const NetscapeNode& root);

// &, <, > and " as character references; the rest as it is.
std::string EscapeNetscapeText(const std::string& text);
