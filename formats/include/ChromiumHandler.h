#pragma once
// The Chromium family's store, a profile's Bookmarks file (Chromium, Chrome,
// Edge, Brave, Vivaldi): read whole, written by a merge with its checksum,
// never while the browser runs on the profile.

#include <FileStoreHandler.h>

class ChromiumHandler : public FileStoreHandler {
public:
    ChromiumHandler();

protected:
    // `location` is a profile folder, its Bookmarks file or the browser's folder.
    std::string ReadStore(const std::string& location, std::vector<StoreEntry>* entries) override;
    std::string MergeStore(const std::string& location, const std::vector<StoreEntry>& entries,
        std::vector<bool>* there) override;
    bool LookIntoStore(const std::string& location, const std::vector<StoreEntry>& entries,
        std::vector<bool>* there) override;
};
