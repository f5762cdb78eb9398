#pragma once
// The Opera hotlist (bookmarks.adr, opera6.adr): one file, read whole and
// written by a merge; its trash comes unticked.

#include <FileStoreHandler.h>

class OperaHandler : public FileStoreHandler {
public:
    OperaHandler();

protected:
    std::string ReadStore(const std::string& location, std::vector<StoreEntry>* entries) override;
    std::string MergeStore(const std::string& location, const std::vector<StoreEntry>& entries,
        std::vector<bool>* there) override;
    bool LookIntoStore(const std::string& location, const std::vector<StoreEntry>& entries,
        std::vector<bool>* there) override;
};
