/*
 * Clears the selection of records that would be of no use at the destination: Firefox queries and
 * recycle bins with all they hold. One pass over the flat list finds a bin's contents by level, so
 * each folder must come before its contents. Nothing is ever ticked here.
 */
#include "DefaultTicks.h"

#include "Bookmark.h"
#include "BookmarkHandler.h"

namespace {

bool SameAsciiLetters(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (size_t i = 0; i < text.size(); i++) {
        char c = text[i];
        // Only the first text is folded; the second must be lower case already.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i])
            return false;
    }
    return true;
}

}  // namespace

bool is_firefox_query(std::string_view url)
{
    return url.size() >= 6 && SameAsciiLetters(url.substr(0, 6), "place:");
}

bool is_recycle_bin(std::string_view folderTitle)
{
    return SameAsciiLetters(folderTitle, "$recycle.bin");
}

void untick_what_cannot_open(BookmarkHandler& state, bool destinationKeepsFirefoxQueries)
{
    // While inside a recycle bin: the level of the bin's own record.
    bool inBin = false;
    uint32 binLevel = 0;
    for (int32 i = 0; i < state.CountRecords(); i++) {
        Bookmark* record = state.RecordAt(i);
        // A bin at level 1 covers the deeper records after it; the next record at level 1 or 0
        // ends it, and may itself open another bin below.
        if (inBin && record->level <= binLevel)
            inBin = false;
        if (!inBin && !destinationKeepsFirefoxQueries && record->isDir
            && is_recycle_bin(record->title)) {
            inBin = true;
            binLevel = record->level;
        }
        if (inBin
            || (!record->isDir && !destinationKeepsFirefoxQueries && is_firefox_query(record->url)))
            record->SetSelected(false);
    }
}
