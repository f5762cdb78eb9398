#pragma once
// An XBEL bookmark file (KDE's bookmarks.xml, bookmark tools' exchange files):
// one file, read whole and written by a merge.

#include <FileStoreHandler.h>

class XbelHandler : public FileStoreHandler {
public:
    XbelHandler();

protected:
    std::string ReadStore(const std::string& location, std::vector<StoreEntry>* entries) override;
    std::string MergeStore(const std::string& location, const std::vector<StoreEntry>& entries,
        std::vector<bool>* there) override;
    bool LookIntoStore(const std::string& location, const std::vector<StoreEntry>& entries,
        std::vector<bool>* there) override;
};
