#pragma once
// Profiles of the real browsers for the wizard's tests: Firefox filled by its
// own import, or new; a Chromium profile; and the tree each browser shows of
// its profile once it has started on it and quit cleanly.

#include <string>
#include <vector>

#include <SupportDefs.h>

namespace gftest {

// The code of the store the wizard offers under `label`; -1 when none does.
int32 OfferedStore(const char* label);
// Its radio button among the offered stores.
int32 RadioIndexOf(int32 code);

// Why the wizard's tests with the real browsers cannot run here, or "" (see
// WhyNoRealFirefox and RealChromium::WhyCannotRun).
std::string WhyNoRealBrowsers();

// A profile folder that Firefox filled by importing the bookmark file at its
// first start; "" (and a failure) when Firefox did not get there.
std::string FirefoxProfileFilledWith(const std::string& name, const std::string& html);
// A profile folder Firefox made and left with only the bookmarks it starts with.
std::string NewFirefoxProfile(const std::string& name);
// Starts Firefox on the profile and quits it cleanly; the bookmarks it
// exported on quitting, as outline lines without dates and tags (the
// bookmarks a new profile starts with, in "Mozilla Firefox", left out).
std::vector<std::string> TreeFirefoxShows(const std::string& profile);

// A Chromium user data folder with its Default profile, holding `lines`
// ("D title", "B title <url>", two spaces a level) as its Bookmarks.
std::string ChromiumProfileHolding(const std::string& name, const std::vector<std::string>& lines);
// A Chromium user data folder that Chromium filled on its first run by
// importing the bookmark file (root only: the first run's preferences are
// bound over the system's in a private mount); "" and a failure when it did
// not get there. `last` is a title the import ends with.
std::string ChromiumProfileImporting(
    const std::string& name, const std::string& html, const std::string& last);
// Starts Chromium on the user data folder until it has loaded the bookmarks
// and quits it; *unchanged tells whether Bookmarks came back byte for byte.
// The tree in the file afterwards, read by our reader, as outline lines.
std::vector<std::string> TreeChromiumShows(const std::string& userData, bool* unchanged);

// The records of the last import as outline lines, only the ticked ones
// when `tickedOnly`; read under the window's lock.
std::vector<std::string> RecordOutline(bool tickedOnly);

// The bookmark file the Firefox source is filled from, and the tree it is
// (titles and URLs as the wizard's records hold them).
std::string BrowserTreeFixture();

}  // namespace gftest
