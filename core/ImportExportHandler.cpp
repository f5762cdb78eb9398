#include "ImportExportHandler.h"

#include <cstdarg>
#include <cstdio>

#include "DirList.h"

ImportExportHandler::ImportExportHandler()
{
    message[0] = '\0';
    // The previous handler's list is of no further use.
    delete directoryList;
    directoryList = new DirList();
}

ImportExportHandler::~ImportExportHandler() = default;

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

const char* ImportExportHandler::FormatMessage(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    return message;
}
