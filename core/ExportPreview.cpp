// The export walk's look-only twin: the same folders, names and order as
// ExportDir, one record at a time on this thread, with no counting or telling.

#include "ExportPreview.h"

#include <memory>
#include <string>

#include <Directory.h>
#include <Path.h>

#include "Bookmark.h"
#include "BookmarkHandler.h"
#include "ExportNames.h"

namespace {

struct OpenFolder {
    std::unique_ptr<BDirectory> owned;
    BDirectory* open = nullptr;  // null for a folder the export would make
    status_t failure = B_OK;
    std::unique_ptr<ExportFolderNames> names;
};

ExportOutcome NotWritten()
{
    ExportOutcome outcome;
    outcome.kind = ExportKind::NotWritten;
    return outcome;
}

}  // namespace

void PreviewExportDir(
    BPath* path, ImportExportHandler* handler, BDirectory* destination, ExportPreview* preview)
{
    const int32 count = BookHandler->CountRecords();
    preview->assign(static_cast<size_t>(count), NotWritten());

    std::vector<OpenFolder> open(1);
    open[0].open = destination;
    open[0].failure = destination != nullptr ? B_OK : B_ENTRY_NOT_FOUND;
    open[0].names = handler->NewFolderNames();

    BPath named;
    for (int32 i = 0; i < count; i++) {
        const Bookmark* record = BookHandler->RecordAt(i);
        // As the export does: an unticked folder's entries go into the
        // nearest ticked folder above it.
        while (open.size() - 1 > record->level) {
            path->GetParent(path);
            open.pop_back();
        }
        if (!record->IsSelected())
            continue;
        const std::string name
            = make_export_name(*record, handler->ExportNameLength(record->isDir));
        ExportOutcome& outcome = (*preview)[static_cast<size_t>(i)];
        if (record->isDir) {
            path->Append(name.c_str(), false);
            handler->NameExportEntry(path);
            OpenFolder next;
            outcome = handler->MakeFolder(
                open.back().open, open.back().failure, path, *record, &next.owned);
            next.open = next.owned.get();
            next.failure = next.open != nullptr ? B_OK : B_ENTRY_NOT_FOUND;
            next.names = handler->NewFolderNames();
            open.push_back(std::move(next));
            continue;
        }
        named.SetTo("/", name.c_str(), false);
        handler->NameExportEntry(&named);
        const OpenFolder& here = open.back();
        outcome = handler->WriteBookmark(here.open, here.failure,
            BPath(path->Path(), named.Leaf(), false), *record, here.names.get(), nullptr);
    }
}
