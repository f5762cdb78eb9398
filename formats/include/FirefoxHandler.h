#pragma once
// Firefox's own store, a profile's places.sqlite: read from a consistent copy,
// merged into in one transaction, and never written while Firefox runs on it.

#include <FileStoreHandler.h>

class FirefoxHandler : public FileStoreHandler {
public:
    FirefoxHandler();

protected:
    // `location` is a profile folder or its places.sqlite.
    std::string ReadStore(const std::string& location, std::vector<StoreEntry>* entries) override;
    std::string MergeStore(const std::string& location, const std::vector<StoreEntry>& entries,
        std::vector<bool>* there) override;
    // The merge run on a copy of the store, thrown away after.
    bool LookIntoStore(const std::string& location, const std::vector<StoreEntry>& entries,
        std::vector<bool>* there) override;
};
