#pragma once
// The rows of a ColumnListView as a Qt tree model, so that Qt's tree view and
// assistive technology see rows, cells and the outline. The outline is copied
// when the list's rows change (Sync); texts and bitmaps are read from the rows
// when Qt asks, under the window's lock.

#include <QAbstractItemModel>

#include <string>
#include <unordered_map>
#include <vector>

#include <SupportDefs.h>

class ColumnListView;

class ColumnListModel : public QAbstractItemModel {
public:
    explicit ColumnListModel(ColumnListView* list, QObject* parent = nullptr);

    // Brings the copied outline up to date; true when the rows were replaced.
    // GUI thread, window locked.
    bool Sync();
    // The model index of a full-list row (column 0), or an invalid one.
    QModelIndex IndexOfRow(int32 fullIndex) const;
    int32 RowCount() const { return static_cast<int32>(fParent.size()); }
    uint64_t SyncedClearCount() const { return fClears; }
    // Tells Qt (and through it assistive technology) of the rows among `rows`
    // whose cells read otherwise than when this was last asked; the rows drawn
    // anew stay unannounced while they read the same. GUI thread, window locked.
    void AnnounceChangedRows(const std::vector<int32>& rows);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void CopyOutline();
    // Children of `parent` (-1: the top) as a range of fChildren.
    std::pair<int32, int32> ChildRange(int32 parent) const;
    // Everything a row's cells say, as one string to compare.
    std::string RowReading(int32 row) const;

    ColumnListView* fList;
    uint64_t fClears = 0;
    int32 fColumns = 0;
    std::vector<int32> fParent;                    // per row
    std::vector<int32> fRowInParent;               // per row
    std::vector<int32> fChildStart;                // per parent + 1, and one past the last
    std::vector<int32> fChildren;                  // rows grouped by parent, in list order
    std::unordered_map<int32, size_t> fAnnounced;  // per row: hash of its reading when last asked
};
