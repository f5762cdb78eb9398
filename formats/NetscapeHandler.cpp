#include "NetscapeHandler.h"

#include <cstdio>
#include <cstring>

#include <File.h>
#include <Path.h>

#include <Alerts.h>
#include <DirList.h>

NetscapeHandler::NetscapeHandler()
    : file(new BFile())
    , parser()
{
}

NetscapeHandler::~NetscapeHandler()
{
    delete file;
}

bool NetscapeHandler::ImportBookmark(BPath* path, bool, uint32)
{
    printf("Adding Netscape-Bookmark %s\n", path->Path());
    return true;
}

bool NetscapeHandler::ExportBookmark(BPath*, bool, Bookmark*)
{
    return true;
}

bool NetscapeHandler::Import(BPath* path)
{
    directoryList->Empty();
    file->SetTo(path->Path(), B_READ_ONLY);
    if (file->InitCheck() != B_OK)
        return false;
    std::memset(&parser, 0, sizeof(parser));
    return Parse();
}

bool NetscapeHandler::Export(BPath*)
{
    ThrowInfo("Not yet implemented.");
    return true;
}

bool NetscapeHandler::Parse()
{
    return true;
}
