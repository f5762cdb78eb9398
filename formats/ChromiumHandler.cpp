/*
 * Carries bookmarks between the file store's entries and a Chromium profile, converting them field
 * by field in both directions. Reading, merging and looking each resolve the location to a profile
 * first and go on only if that succeeds. Reading and merging hand a failure back as its message,
 * while looking reports just false.
 */
#include "ChromiumHandler.h"

#include <Alerts.h>

#include "chromium/ChromiumProfile.h"
#include "filestore/StoreEntry.h"

namespace {

// Keeps one output per entry, in the same order, so an index reported against the converted list
// also fits `entries`.
std::vector<ChromiumEntry> ChromiumEntriesOf(const std::vector<StoreEntry>& entries)
{
    std::vector<ChromiumEntry> merged;
    merged.reserve(entries.size());
    for (const StoreEntry& entry : entries) {
        merged.push_back({ entry.isDir, entry.level, entry.title, entry.url, entry.added,
            entry.visited, entry.modified, entry.root });
    }
    return merged;
}

}  // namespace

ChromiumHandler::ChromiumHandler() : FileStoreHandler("Chromium") { }

std::string ChromiumHandler::ReadStore(
    const std::string& location, std::vector<StoreEntry>* entries)
{
    ChromiumProfile profile;
    std::vector<ChromiumEntry> read;
    ChromiumResult result = ResolveChromiumProfile(location, &profile);
    if (result.Ok())
        result = ReadChromiumProfile(profile, &read);
    // Catches a failure of either step, before anything is appended to `entries`.
    if (!result.Ok())
        return result.message;
    // The texts are moved out, since `read` is dropped on return.
    for (ChromiumEntry& one : read) {
        StoreEntry entry;
        entry.isDir = one.isFolder;
        entry.level = one.level;
        entry.title = std::move(one.title);
        entry.url = std::move(one.url);
        entry.added = std::move(one.added);
        entry.visited = std::move(one.lastVisit);
        entry.modified = std::move(one.modified);
        entry.root = one.root;
        entries->push_back(std::move(entry));
    }
    return "";
}

std::string ChromiumHandler::MergeStore(
    const std::string& location, const std::vector<StoreEntry>& entries, std::vector<bool>* there)
{
    ChromiumProfile profile;
    if (const ChromiumResult found = ResolveChromiumProfile(location, &profile); !found.Ok())
        return found.message;
    ChromiumMergeCounts counts;
    const ChromiumResult written
        = WriteChromiumProfile(profile, ChromiumEntriesOf(entries), &counts);
    // A failed write returns here, leaving `*there` as the caller had it.
    if (!written.Ok())
        return written.message;
    *there = counts.there;
    // Chromium drops a bookmark whose URL has no scheme as it loads the file:
    // those are left out, and said so.
    if (!counts.unwritable.empty()) {
        // `unwritable` holds positions in the converted list, which match those in `entries`.
        const StoreEntry& first = entries[counts.unwritable.front()];
        ThrowInfo(FormatMessage("%zu bookmarks were not written into %s: their URLs have no "
                                "scheme, and Chromium would drop them. The first is \"%s\" (%s).",
            counts.unwritable.size(), profile.bookmarks.c_str(), first.title.c_str(),
            first.url.c_str()));
    }
    return "";
}

bool ChromiumHandler::LookIntoStore(
    const std::string& location, const std::vector<StoreEntry>& entries, std::vector<bool>* there)
{
    ChromiumProfile profile;
    ChromiumMergeCounts counts;
    // The `||` keeps an unresolved profile from being looked into; either failure leaves `*there`
    // untouched.
    if (!ResolveChromiumProfile(location, &profile).Ok()
        || !LookIntoChromiumProfile(profile, ChromiumEntriesOf(entries), &counts).Ok())
        return false;
    *there = std::move(counts.there);
    return true;
}
