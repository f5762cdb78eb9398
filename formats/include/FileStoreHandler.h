#pragma once
// The base of the stores kept whole in one file or one profile (an Opera
// hotlist, an XBEL file, a browser's profile): the import reads the store
// at once and appends its entries as records; the export hands the ticked
// records to one merge into the store. A store says only how it is read and
// how the entries are merged into it.

#include <string>
#include <vector>

#include <ImportExportHandler.h>

struct StoreEntry;

class FileStoreHandler : public ImportExportHandler {
public:
    bool Import(BPath* path) override;
    bool Export(BPath* path) override;

protected:
    // `store` names the store in the trace lines: "Adding <store>-Bookmark …".
    explicit FileStoreHandler(const char* store);

    // The store's entries at `location` in pre-order, with their levels; ""
    // or the alert's text, which names the location and why it was not read.
    virtual std::string ReadStore(const std::string& location, std::vector<StoreEntry>* entries)
        = 0;
    // Merges `entries` (pre-order, with levels) into the store at `location`
    // in one step; "" or the alert's text, after which nothing was written.
    virtual std::string MergeStore(
        const std::string& location, const std::vector<StoreEntry>& entries)
        = 0;

private:
    const char* fStore;
};
