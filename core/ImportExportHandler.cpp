#include "ImportExportHandler.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <Directory.h>
#include <Path.h>

#include "Alerts.h"
#include "BookmarkHandler.h"
#include "DirList.h"
#include "FolderWalks.h"

ImportExportHandler::ImportExportHandler()
{
    message[0] = '\0';
    // The previous handler's list is of no further use.
    delete directoryList;
    directoryList = new DirList();
}

ImportExportHandler::~ImportExportHandler() = default;

BookmarkRead::~BookmarkRead() = default;

ExportFolderNames::~ExportFolderNames() = default;

std::unique_ptr<ExportFolderNames> ImportExportHandler::NewFolderNames() const
{
    return nullptr;
}

void ImportExportHandler::NameExportEntry(BPath*) const { }

ExportOutcome ImportExportHandler::MakeFolder(
    BDirectory*, status_t parentFailure, BPath*, std::unique_ptr<BDirectory>*)
{
    return Outcome(ExportOutcome::Tell::Alert, "%s", strerror(parentFailure));
}

ExportOutcome ImportExportHandler::WriteBookmark(
    BDirectory*, status_t folderFailure, const BPath&, const Bookmark&, ExportFolderNames*) const
{
    return Outcome(ExportOutcome::Tell::Alert, "%s", strerror(folderFailure));
}

void ImportExportHandler::Tell(const ExportOutcome& outcome)
{
    if (outcome.tell == ExportOutcome::Tell::Alert)
        ThrowError(outcome.text.c_str());
    else if (outcome.tell == ExportOutcome::Tell::Trace)
        printf("%s", outcome.text.c_str());
}

ExportOutcome ImportExportHandler::Outcome(ExportOutcome::Tell tell, const char* format, ...)
{
    char text[sizeof(message)];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    return { tell, text };
}

std::unique_ptr<BookmarkRead> ImportExportHandler::ReadBookmark(
    const BDirectory*, const char*, const char*) const
{
    return nullptr;
}

bool ImportExportHandler::TakeBookmark(BPath*, uint32, BookmarkRead&)
{
    return true;
}

bool ImportExportHandler::ImportBookmark(BPath*, bool, uint32)
{
    printf("Abstract Method BookmarkHandler invoked!\n");
    return true;
}

bool ImportExportHandler::ExportBookmark(BPath*, bool, Bookmark*)
{
    printf("Abstract Method BookmarkHandler invoked!\n");
    return true;
}

bool ImportExportHandler::Import(BPath*)
{
    directoryList->Empty();
    return true;
}

bool ImportExportHandler::Export(BPath*)
{
    printf("Error: abstact method Bookmarkhandler->Export invoked!\n");
    return false;
}

bool ImportExportHandler::ImportFolderTree(BPath* path)
{
    directoryList->Empty();
    const bool result = ImportDir(path, this);
    if (!result) {
        ThrowError(FormatMessage("Error importing Bookmarks!\nGot %d URLs and %d dirs.",
            static_cast<int>(BookHandler->urlCount), static_cast<int>(BookHandler->dirCount)));
    }
    return result;
}

bool ImportExportHandler::ExportFolderTree(BPath* path)
{
    // Opened once: a destination that is not there, is no folder or may not
    // be written is told once, and nothing is written.
    BDirectory destination(path->Path());
    const status_t status
        = destination.InitCheck() != B_OK ? destination.InitCheck() : destination.CheckWritable();
    if (status != B_OK) {
        ThrowError(FormatMessage(
            "Could not open the destination \"%s\":\n%s", path->Path(), strerror(status)));
        return false;
    }
    if (!ExportDir(path, this, destination)) {
        ThrowError("Error exporting Bookmarks !");
        return false;
    }
    return true;
}

const char* ImportExportHandler::FormatMessage(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    return message;
}
