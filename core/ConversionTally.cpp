/*
 * Turns the tallies of an import or export into the sentences shown to the user. Count picks
 * singular or plural, Records joins the bookmark and folder counts, and the two describe functions
 * add a line for each further outcome that occurred. The first line of either text is always
 * there, even when its counts are zero.
 */
#include "ConversionTally.h"

namespace {

std::string Count(int32 count, const char* one, const char* many)
{
    // Only 1 takes the singular, so zero reads "0 folders".
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Records(int32 bookmarks, int32 folders)
{
    return Count(bookmarks, "bookmark", "bookmarks") + ", " + Count(folders, "folder", "folders");
}

// Both wordings are whole phrases because the plural can change words in the middle, as in "files
// that are no bookmarks".
struct Reason {
    const char* one;
    const char* many;
};

// In the order of PassedOver.
const Reason kReasons[kPassedOverReasons] = {
    { ".url file without a URL line", ".url files without a URL line" },
    { "file that is no bookmark", "files that are no bookmarks" },
    { "link out of the source", "links out of the source" },
    { "link to a folder read already", "links to folders read already" },
    { "link that leads nowhere", "links that lead nowhere" },
    { "entry that could not be read", "entries that could not be read" },
    { "file too large or nested too deep to read", "files too large or nested too deep to read" },
};

}  // namespace

int32 ExportTally::CountWritten() const
{
    return Bookmarks(ExportKind::Written) + Bookmarks(ExportKind::Renamed)
        + Folders(ExportKind::Written) + Folders(ExportKind::Renamed);
}

std::string describe_export(const ExportTally& tally)
{
    auto both
        = [&](ExportKind kind) { return Records(tally.Bookmarks(kind), tally.Folders(kind)); };
    auto any = [&](ExportKind kind) { return tally.Bookmarks(kind) + tally.Folders(kind) > 0; };
    // Renamed records were written too, so they are added in here and then named again as a part:
    // 3 written and 1 renamed bookmarks give "4 bookmarks", followed by a line for the 1.
    std::string text = "Written: "
        + Records(tally.Bookmarks(ExportKind::Written) + tally.Bookmarks(ExportKind::Renamed),
            tally.Folders(ExportKind::Written) + tally.Folders(ExportKind::Renamed))
        + ".";
    if (any(ExportKind::Renamed))
        text += "\nOf them under another name: " + both(ExportKind::Renamed) + ".";
    if (any(ExportKind::AlreadyThere))
        text += "\nThere already: " + both(ExportKind::AlreadyThere) + ".";
    if (any(ExportKind::Failed))
        text += "\nFailed: " + both(ExportKind::Failed) + ".";
    if (any(ExportKind::NotWritten))
        text += "\nNot written: " + both(ExportKind::NotWritten) + ".";
    return text;
}

std::string describe_import(const ImportTally& tally)
{
    std::string text = "Read: " + Records(tally.bookmarks, tally.folders) + ".";
    std::string passed;
    // The index is the numeric value of PassedOver, the same one the tally is filled by. Counts of
    // 1 at index 0 and 2 at index 4 give "1 .url file without a URL line, 2 links that lead
    // nowhere".
    for (size_t i = 0; i < kPassedOverReasons; i++) {
        if (tally.passedOver[i] == 0)
            continue;
        passed += passed.empty() ? "" : ", ";
        passed += Count(tally.passedOver[i], kReasons[i].one, kReasons[i].many);
    }
    if (!passed.empty())
        text += "\nPassed over: " + passed + ".";
    return text;
}
