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
    // The store's own merge, run on what it holds now and never written.
    bool Preview(const BPath& path, std::vector<ExportOutcome>* outcomes) override;

protected:
    // `store` names the store in the trace lines: "Adding <store>-Bookmark …".
    explicit FileStoreHandler(const char* store);

    // The store's entries at `location` in pre-order, with their levels; ""
    // or the alert's text, which names the location and why it was not read.
    virtual std::string ReadStore(const std::string& location, std::vector<StoreEntry>* entries)
        = 0;
    // Merges `entries` (pre-order, with levels) into the store at `location`
    // in one step; "" or the alert's text, after which nothing was written.
    // A store whose merge tells the entries it found there already sets
    // (*there)[k] for entries[k]; one that leaves `there` empty counts every
    // entry as written.
    virtual std::string MergeStore(const std::string& location,
        const std::vector<StoreEntry>& entries, std::vector<bool>* there)
        = 0;
    // The same merge into what the store at `location` holds now (nothing
    // when it is not there yet), in memory only: (*there)[k] for entries[k].
    // False when the store has no such look or cannot be read.
    virtual bool LookIntoStore(const std::string& location, const std::vector<StoreEntry>& entries,
        std::vector<bool>* there);

private:
    // The ticked records in order, with the index of each entry's record.
    static std::vector<StoreEntry> TickedEntries(std::vector<int32>* records);

    const char* fStore;
};
