#pragma once
// What the Chromium store's tests share: the fixtures, entries written as
// outline lines, and trees shown as outline lines.

#include <string>
#include <vector>

#include <chromium/ChromiumTree.h>

namespace gftest {

// The bytes of tests/formats/chromium/fixtures/<relative>.
std::string ChromiumFixture(const std::string& relative);
std::string ChromiumFixturePath(const std::string& relative);

// What Chromium holds after its first-run import of fixtures/first-run.html.
std::vector<std::string> FirstRunOutline();

// Entries from lines "  D Title" and "  B Title <url>", two spaces a level.
std::vector<ChromiumEntry> Entries(const std::vector<std::string>& lines);

// The entries as lines of that form.
std::vector<std::string> Outline(const std::vector<ChromiumEntry>& entries);

// A store as Chromium keeps it in a new profile, the entries merged into it,
// written and read back.
ChromiumStore StoreOf(const std::vector<std::string>& lines);

}  // namespace gftest
