#pragma once
// Stores for the places tests: empty databases of Firefox's schema, the real
// firefox-esr run on a profile, and outlines of trees to compare.

#include <string>
#include <vector>

#include <firefox/FirefoxPlaces.h>
#include <netscape/NetscapeEntry.h>

namespace gftest {

std::string FirefoxFixturePath(const std::string& name);

// A new, empty folder under the test's scratch folder.
std::string FreshFolder(const std::string& name);

// folder/places.sqlite as the Firefox ESR of that schema makes it (80: ESR 140,
// 86: ESR 153): its schema and root folders, in WAL mode.
std::string MakeEmptyPlaces(const std::string& folder, int schema = 86);

// Runs firefox_profile.py on the profile (see there); true when Firefox
// started, did its work and quit cleanly. *output gets what the helper said.
bool RunFirefox(const std::string& profile, bool importHtml, std::string* output,
    const std::string& extraArguments = "");
bool HaveFirefox();
// The Firefox the tests start: $GLEANFOLD_TEST_FIREFOX (another build, tried
// by hand) or Debian's firefox-esr.
std::string FirefoxProgram();
// Why the tests against the real Firefox cannot run here, or "" when they
// can: it is not installed; it cannot start at all (its --version fails); or
// it makes a places.sqlite of a schema this code does not know. Only those:
// a Firefox that starts but then fails on a profile fails the tests.
std::string WhyNoRealFirefox();

// One line per node, two spaces a level: "D title", "B title <url>", "--",
// each with " added=… modified=…" (seconds) when `dates`, a bookmark's
// " keyword=…" and " tags=…" when it has them.
struct OutlineOptions {
    bool dates = true;
    bool tags = true;
};
std::vector<std::string> Outline(const FirefoxTree& tree, OutlineOptions options = {});

// The same outline of a bookmark file in the shape Firefox exports: the top
// list is the menu's content, with the toolbar and the other bookmarks as
// marked folders in it, brought out to the top as the tree has them.
std::vector<std::string> OutlineOfFirefoxHtml(const std::string& path, OutlineOptions options = {});

// The entries of a bookmark file as incoming entries, with the record's meanings.
std::vector<FirefoxEntry> EntriesOfHtml(const std::string& path);

// "" when the outlines are the same, else their first differing lines.
std::string FirstDifference(
    const std::vector<std::string>& got, const std::vector<std::string>& expected);

std::string ReadWhole(const std::string& path);
int64 QueryInteger(const std::string& placesPath, const std::string& sql);

}  // namespace gftest
