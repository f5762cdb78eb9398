#pragma once
// Where a Chromium-family browser keeps its bookmarks, whether it runs on
// them, and the read and the write of a profile's Bookmarks file.

#include <optional>
#include <string>
#include <vector>

#include "ChromiumResult.h"
#include "ChromiumTree.h"

struct ChromiumProfile {
    std::string userData;   // the browser's folder, with "Local State" and SingletonLock
    std::string profile;    // the profile's folder inside it ("Default", "Profile 1", ...)
    std::string bookmarks;  // the profile's Bookmarks file, which may not be there yet
};

// The browsers' folders below home, in the order they are looked for:
// Chromium, Chrome, Edge, Brave and Vivaldi in ~/.config, then their Flatpak
// places and Chromium's Snap.
std::vector<std::string> ChromiumUserDataFolders(const std::string& home);

// The first of those whose profile holds a Bookmarks file; the profile is the
// one "Local State" names as last used where it is there, else "Default".
std::optional<ChromiumProfile> DefaultChromiumProfile(const std::string& home);

// What the user chose: a Bookmarks file, a profile folder, or a browser's
// folder (whose last used profile is taken).
ChromiumResult ResolveChromiumProfile(const std::string& chosen, ChromiumProfile* profile);

// B_BUSY, with a text asking to quit the browser, while a browser holds the
// profile's SingletonLock (a link to "<host>-<pid>" whose process is alive,
// or that names another host).
ChromiumResult CheckChromiumNotRunning(const ChromiumProfile& profile);

// A Bookmarks file read whole; a file that is not there, cannot be read or is
// no Bookmarks file is refused with a text naming it.
ChromiumResult ReadChromiumFile(const std::string& path, ChromiumStore* store);

// The profile's bookmarks as entries: the three roots of Bookmarks, then those
// of AccountBookmarks (the account's bookmarks) where the profile has one.
ChromiumResult ReadChromiumProfile(
    const ChromiumProfile& profile, std::vector<ChromiumEntry>* entries);

// A store with the three empty roots, as a new profile has it.
ChromiumStore NewChromiumStore();

// Merges the entries into the profile's Bookmarks (made when it is not there
// yet), only while no browser runs on it. The old file is kept as
// Bookmarks.bak and the new one replaces it in one step, so a stop at any
// moment leaves the old file or the new one, whole; a file that cannot be read
// is left as it is.
ChromiumResult WriteChromiumProfile(const ChromiumProfile& profile,
    const std::vector<ChromiumEntry>& entries, ChromiumMergeCounts* counts = nullptr);
// The same merge into the profile's Bookmarks as it is now (none yet: the
// empty roots), in memory only, taking no lock and writing nothing.
ChromiumResult LookIntoChromiumProfile(const ChromiumProfile& profile,
    const std::vector<ChromiumEntry>& entries, ChromiumMergeCounts* counts);
