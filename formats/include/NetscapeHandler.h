#pragma once
// The Netscape bookmark file (bookmarks.html), which every current browser
// exports and imports. The import reads the file with an HTML5 parser and
// appends its folders and bookmarks in document order; the export merges the
// selected records into the file (or a new one) and replaces it atomically.

#include <memory>
#include <string>
#include <vector>

#include <ImportExportHandler.h>

class BFile;
class NetscapeMerge;
struct NetscapeEntry;

class NetscapeHandler : public ImportExportHandler {
public:
    NetscapeHandler();
    ~NetscapeHandler() override;

    bool ImportBookmark(
        const BDirectory* folder, const char* name, BPath* path, bool isDir, uint32 level) override;
    // The export walk hands every selected record to the merged file; no
    // memory of names, so it does so on its own thread, in record order.
    ExportOutcome MakeFolder(BDirectory* parent, status_t parentFailure, BPath* path,
        const Bookmark& record, std::unique_ptr<BDirectory>* made) override;
    ExportOutcome WriteBookmark(BDirectory* folder, status_t folderFailure, const BPath& path,
        const Bookmark& bookmark, ExportFolderNames* names,
        PreparedBookmark* prepared) const override;
    bool Import(BPath* path) override;
    bool Export(BPath* path) override;
    // The export's merge into what the file holds now, read without the
    // lock (whose file would be a write) and never written.
    bool Preview(const BPath& path, std::vector<ExportOutcome>* outcomes) override;
    // Turns the file's bytes read by Import into records; false, with none
    // added, for a file that is no bookmark file.
    bool Parse();

    // Larger files are refused rather than read whole.
    static constexpr off_t kMaxFileSize = 64 * 1024 * 1024;
    // Files whose elements nest deeper are refused before the parse, whose
    // time grows with the square of the nesting: a browser's file of a
    // folder tree 300 levels deep nests about 600.
    static constexpr size_t kMaxNesting = 1024;

private:
    // What Import resets before Parse: the file's bytes and its path.
    struct ParserState {
        std::string bytes;
        std::string path;
    };

    // Shows the alert, unless a preview runs: the export tells it in its turn.
    void Alert(const char* text) const;
    // The file a chosen destination leads to; false after an alert.
    bool Target(const char* path, std::string* destination);
    // Reads the whole file at path into parser.bytes; false after an alert.
    bool ReadFile(const char* path);
    void AddRecord(const NetscapeEntry& entry, std::vector<std::string>* folders);
    // False after an alert naming the file when its text nests deeper than kMaxNesting.
    bool NestedWithinLimit(const std::string& text, const std::string& path);
    // Places the record that the walk's path ends in into the merged file;
    // outside an export there is none, which the outcome tells.
    ExportOutcome Place(const BPath& path, const Bookmark& record) const;
    // The existing file at path as entries (none when there is no file); false
    // after an alert when it cannot be read or is no bookmark file.
    bool ReadExisting(const std::string& path, std::vector<NetscapeEntry>* entries);

    BFile* file;
    ParserState parser;
    // While an export runs: the merged file and the path the walk starts from.
    std::unique_ptr<NetscapeMerge> merge;
    std::string exportRoot;
    // Why the latest read of a file refused it, for the import's numbers.
    PassedOver refusal = PassedOver::Unreadable;
    bool previewing = false;
};
