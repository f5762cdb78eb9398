#pragma once
// Netscape is offered as a choice, but its bookmark file is neither read nor
// written: the import opens the file and adds nothing, the export says so.

#include <ImportExportHandler.h>

class BFile;

class NetscapeHandler : public ImportExportHandler {
public:
    NetscapeHandler();
    ~NetscapeHandler() override;

    bool ImportBookmark(BPath* path, bool isDir, uint32 level) override;
    bool ExportBookmark(BPath* path, bool isDir, Bookmark* bookmark) override;
    bool Import(BPath* path) override;
    bool Export(BPath* path) override;
    bool Parse();

private:
    // Room kept for a parser of the bookmark file; Import zeroes it before Parse.
    struct ParserState {
        char buffer[1024];
        int32 fields[7];
    };

    BFile* file;
    ParserState parser;
};
