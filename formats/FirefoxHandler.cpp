/*
 * Connects the generic store code to a Firefox places database, converting between StoreEntry and
 * FirefoxEntry in both directions. Each method first has PlacesDatabaseOf turn the chosen location
 * into the database to use. Reading and merging hand back the status message as their result,
 * while looking ahead reports only whether it worked.
 */
#include "FirefoxHandler.h"

#include "filestore/StoreEntry.h"
#include "firefox/FirefoxPlaces.h"
#include "firefox/FirefoxProfiles.h"

namespace {

std::vector<FirefoxEntry> MergedEntriesOf(const std::vector<StoreEntry>& entries)
{
    std::vector<FirefoxEntry> merged;
    merged.reserve(entries.size());
    for (const StoreEntry& entry : entries) {
        // Filled by position, so the order must follow FirefoxEntry's fields; two swapped values
        // of the same type would still compile.
        merged.push_back({ entry.isDir, entry.level, entry.title, entry.url, entry.description,
            entry.added, entry.visited, entry.modified, entry.keyword, entry.root });
    }
    return merged;
}

}  // namespace

FirefoxHandler::FirefoxHandler() : FileStoreHandler("Firefox") { }

std::string FirefoxHandler::ReadStore(const std::string& location, std::vector<StoreEntry>* entries)
{
    FirefoxTree tree;
    const FirefoxStatus status = ReadFirefoxPlaces(PlacesDatabaseOf(location), &tree);
    if (!status.Ok())
        return status.message;
    // Reached only after a successful read, so a failed one adds no entries. The strings are
    // moved, as the read entries are not used again.
    for (FirefoxEntry& read : FirefoxEntriesOf(tree)) {
        StoreEntry entry;
        entry.isDir = read.isDir;
        entry.level = read.level;
        entry.title = std::move(read.title);
        entry.url = std::move(read.url);
        entry.description = std::move(read.description);
        entry.added = std::move(read.addDate);
        entry.visited = std::move(read.lastVisit);
        entry.modified = std::move(read.lastModified);
        entry.keyword = std::move(read.keyword);
        entry.root = read.root;
        entries->push_back(std::move(entry));
    }
    return "";
}

std::string FirefoxHandler::MergeStore(
    const std::string& location, const std::vector<StoreEntry>& entries, std::vector<bool>* there)
{
    FirefoxMergeCounts counts;
    const FirefoxStatus status
        = MergeIntoFirefoxPlaces(PlacesDatabaseOf(location), MergedEntriesOf(entries), &counts);
    // On failure the flags stay as the caller passed them, and the message tells Export to count
    // every entry as failed.
    if (status.Ok())
        *there = std::move(counts.there);
    return status.message;
}

bool FirefoxHandler::LookIntoStore(
    const std::string& location, const std::vector<StoreEntry>& entries, std::vector<bool>* there)
{
    FirefoxMergeCounts counts;
    if (!LookIntoFirefoxPlaces(PlacesDatabaseOf(location), MergedEntriesOf(entries), &counts).Ok())
        return false;
    *there = std::move(counts.there);
    return true;
}
