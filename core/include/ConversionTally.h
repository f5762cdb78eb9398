#pragma once
// What a conversion did, in numbers: what the latest import read and passed
// over, and what became of each selected record in the latest export.

#include <array>
#include <cstddef>
#include <string>

#include <SupportDefs.h>

// What became of one selected record in an export.
enum class ExportKind {
    Written,       // under its own name
    AlreadyThere,  // the same bookmark or folder was there and was kept
    Renamed,       // written under another name, its own being taken
    Failed,        // told with its alert
    NotWritten,    // never tried: the export stopped or could not start
};
constexpr size_t kExportKinds = 5;

// Why the import passed over an entry of the source.
enum class PassedOver {
    NoUrlLine,        // a ".url" file without a URL line
    NotABookmark,     // a file that holds no bookmark (a FIFO, a device, a page)
    LinkOutOfSource,  // a link into the running system's file systems
    CyclicLink,       // a link to a folder read already: its entries are read once
    BadLink,          // a link that leads nowhere
    Unreadable,       // an entry or folder that could not be read
    Refused,          // a file too large or nested too deep to be read
};
constexpr size_t kPassedOverReasons = 7;

struct ExportTally {
    std::array<int32, kExportKinds> bookmarks {};
    std::array<int32, kExportKinds> folders {};
    // Whether an export walk went through the records; without one, nothing was written.
    bool walked = false;

    int32 Bookmarks(ExportKind kind) const { return bookmarks[static_cast<size_t>(kind)]; }
    int32 Folders(ExportKind kind) const { return folders[static_cast<size_t>(kind)]; }
    // Bookmarks and folders that are now in the destination by this export's
    // hand: written under their own or another name.
    int32 CountWritten() const;
};

struct ImportTally {
    int32 bookmarks = 0;
    int32 folders = 0;
    std::array<int32, kPassedOverReasons> passedOver {};

    int32 PassedOverFor(PassedOver reason) const { return passedOver[static_cast<size_t>(reason)]; }
};

// The final page's lines: what was written, then what was read.
std::string describe_export(const ExportTally& tally);
std::string describe_import(const ImportTally& tally);
