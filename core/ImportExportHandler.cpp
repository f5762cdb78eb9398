/*
 * Supplies the fallback behaviour of a bookmark handler, together with the formatting and
 * reporting of outcomes that handlers share. The fallbacks touch no files: they return null, a
 * fixed result or a failed outcome, and a concrete handler overrides those it supports. Failure
 * and Outcome turn a printf-style format into an ExportOutcome, which Tell later shows as an alert
 * or a trace line. The directory list is shared state that outlives a handler: construction
 * replaces it and the base Import empties it.
 */
#include "ImportExportHandler.h"

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <Directory.h>
#include <Path.h>

#include "Alerts.h"
#include "DirList.h"

ImportExportHandler::ImportExportHandler()
{
    // Makes message a valid empty string before the first FormatMessage call.
    message[0] = '\0';
    // The previous handler's list is of no further use.
    delete directoryList;
    directoryList = new DirList();
}

ImportExportHandler::~ImportExportHandler() = default;

BookmarkRead::~BookmarkRead() = default;

ExportFolderNames::~ExportFolderNames() = default;

PreparedBookmark::~PreparedBookmark() = default;

std::unique_ptr<PreparedBookmark> ImportExportHandler::PrepareBookmark(
    BDirectory*, const Bookmark&) const
{
    return nullptr;
}

std::unique_ptr<ExportFolderNames> ImportExportHandler::NewFolderNames() const
{
    return nullptr;
}

size_t ImportExportHandler::ExportNameLength(bool) const
{
    // No size_t exceeds this value, so a length compared with it is never too long.
    return SIZE_MAX;
}

void ImportExportHandler::NameExportEntry(BPath*) const { }

ExportOutcome ImportExportHandler::MakeFolder(
    BDirectory*, status_t parentFailure, BPath*, const Bookmark&, std::unique_ptr<BDirectory>*)
{
    // The error text goes in as an argument, so a percent sign in it is not read as a format.
    return Failure(parentFailure, "%s", strerror(parentFailure));
}

ExportOutcome ImportExportHandler::WriteBookmark(BDirectory*, status_t folderFailure, const BPath&,
    const Bookmark&, ExportFolderNames*, PreparedBookmark*) const
{
    return Failure(folderFailure, "%s", strerror(folderFailure));
}

bool ImportExportHandler::Preview(const BPath&, std::vector<ExportOutcome>*)
{
    return false;
}

// Picks out errors that lie with the volume or device rather than one entry: ENOSPC gives true,
// while ENOENT falls to the default and gives false.
bool is_destination_wide_failure(status_t failure)
{
    switch (failure) {
    case ENOSPC:
    case EDQUOT:
    case EROFS:
    case EIO:
    case ENXIO:
    case ENODEV:
    case ENOTCONN:
    case ESTALE:
        return true;
    default:
        return false;
    }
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
    // A local buffer leaves message untouched; text beyond sizeof(message) - 1 bytes is cut.
    char text[sizeof(message)];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    ExportOutcome outcome;
    outcome.tell = tell;
    outcome.text = text;
    return outcome;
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

bool ImportExportHandler::ImportBookmark(const BDirectory*, const char*, BPath*, bool, uint32)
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

// Const methods such as WriteBookmark call this, so it formats into its own buffer, not into
// message.
ExportOutcome ImportExportHandler::Failure(status_t failure, const char* format, ...)
{
    char text[sizeof(message)];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    ExportOutcome outcome;
    outcome.tell = ExportOutcome::Tell::Alert;
    outcome.text = text;
    outcome.kind = ExportKind::Failed;
    outcome.failure = failure;
    return outcome;
}

// The returned pointer is message itself, so the next call overwrites the text. No argument may
// point into message, because vsnprintf must not read from the buffer it writes.
const char* ImportExportHandler::FormatMessage(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    return message;
}
