/*
 * Offers a ColumnListView's outline to Qt as a tree model. The structure is a copy, refreshed by
 * Sync, while cell contents are read live from the list under its window lock. An index carries
 * the full-list row as its internal id, so it leads straight to the item, and parent and child
 * lookups go through the copied arrays. After the list has been cleared, data answers nothing
 * until the next Sync brings the copy up to date.
 */
#include "ColumnListModel.h"

#include <QSize>

#include <functional>

#include <Bitmap.h>
#include <CLVEasyItem.h>
#include <ColumnListView.h>
#include <Looper.h>

#include "BitmapPixmap.h"

namespace {
// Holds the list's window lock for one model call; Qt may ask at any time.
class ListLock {
public:
    explicit ListLock(ColumnListView* list) : fList(list), fLocked(list->LockLooper()) { }
    ~ListLock()
    {
        // Unlocks only what was really locked, since LockLooper can fail. Copying is forbidden
        // because two copies would unlock twice.
        if (fLocked)
            fList->UnlockLooper();
    }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

private:
    ColumnListView* fList;
    bool fLocked;
};
}  // namespace

ColumnListModel::ColumnListModel(ColumnListView* list, QObject* parent)
    : QAbstractItemModel(parent), fList(list)
{
    // Two zeros are the smallest valid table: the root's range runs from 0 to 0, so the model is
    // empty before the first Sync.
    fChildStart.assign(2, 0);
}

// Compares the clear count, row count and column count with the copy and resets the model if one
// differs. Changed texts do not count here; AnnounceChangedRows deals with those.
bool ColumnListModel::Sync()
{
    const OutlineList& rows = fList->Rows();
    const bool rowsChanged = rows.ClearCount() != fClears || rows.CountAll() != RowCount()
        || fList->CountColumns() != fColumns;
    if (!rowsChanged)
        return false;
    beginResetModel();
    CopyOutline();
    // The remembered readings are keyed by row index, which may now mean another row.
    fAnnounced.clear();
    endResetModel();
    return true;
}

// Keeps a hash of each row's reading and emits dataChanged when it differs. The first sight of a
// row after a reset merely records it, as there is nothing to compare with.
void ColumnListModel::AnnounceChangedRows(const std::vector<int32>& rows)
{
    for (int32 row : rows) {
        const size_t reading = std::hash<std::string> {}(RowReading(row));
        auto [known, added] = fAnnounced.try_emplace(row, reading);
        if (added || known->second == reading)
            continue;
        known->second = reading;
        const QModelIndex first = IndexOfRow(row);
        emit dataChanged(first, first.siblingAtColumn(fColumns - 1));
    }
}

std::string ColumnListModel::RowReading(int32 row) const
{
    const auto* item = dynamic_cast<const CLVEasyItem*>(fList->FullListItemAt(row));
    std::string reading;
    for (int32 column = 0; item != nullptr && column < fColumns; ++column) {
        if (const CLVEasyItem::Cell* cell = item->CellAt(column))
            reading
                += (cell->kind == CLVEasyItem::Cell::Kind::Text ? cell->text : cell->description);
        // Ends each column, even an empty one, so that texts moving between columns are noticed:
        // "ab", "c" and "a", "bc" would otherwise read the same.
        reading += '\0';
    }
    return reading;
}

// Groups the rows by parent with a counting sort. Slot parent + 1 stands for a parent, so slot 0
// is the root. For parents -1, 0, 0, -1 the starts become 0, 2, 4, 4, 4, 4 and fChildren becomes
// 0, 3, 1, 2: the root has rows 0 and 3, and row 0 has rows 1 and 2.
void ColumnListModel::CopyOutline()
{
    const OutlineList& rows = fList->Rows();
    const int32 count = rows.CountAll();
    fClears = rows.ClearCount();
    fColumns = fList->CountColumns();
    fParent.resize(static_cast<size_t>(count));
    fRowInParent.resize(static_cast<size_t>(count));
    fChildStart.assign(static_cast<size_t>(count) + 2, 0);
    for (int32 i = 0; i < count; ++i) {
        fParent[static_cast<size_t>(i)] = rows.ParentOf(i);
        // Counted one place beyond the parent's slot, so that the running sum below leaves each
        // slot holding the start of its range.
        ++fChildStart[static_cast<size_t>(rows.ParentOf(i) + 1) + 1];
    }
    for (size_t p = 1; p < fChildStart.size(); ++p)
        fChildStart[p] += fChildStart[p - 1];
    // Rows come in list order, so each parent's children come out in order too.
    std::vector<int32> filled(fChildStart.begin(), fChildStart.end() - 1);
    fChildren.resize(static_cast<size_t>(count));
    for (int32 i = 0; i < count; ++i) {
        const size_t slot = static_cast<size_t>(fParent[static_cast<size_t>(i)] + 1);
        fRowInParent[static_cast<size_t>(i)] = filled[slot] - fChildStart[slot];
        fChildren[static_cast<size_t>(filled[slot]++)] = i;
    }
}

// Gives the half-open range of the parent's children within fChildren; -1 means the root. A parent
// outside the copy has an empty range.
std::pair<int32, int32> ColumnListModel::ChildRange(int32 parent) const
{
    const size_t slot = static_cast<size_t>(parent + 1);
    if (parent < -1 || slot + 1 >= fChildStart.size())
        return { 0, 0 };
    return { fChildStart[slot], fChildStart[slot + 1] };
}

QModelIndex ColumnListModel::IndexOfRow(int32 fullIndex) const
{
    // Row -1 gives the invalid index, which is Qt's sign for the root; parent() depends on this
    // for top-level rows.
    if (fullIndex < 0 || fullIndex >= RowCount())
        return {};
    return createIndex(
        fRowInParent[static_cast<size_t>(fullIndex)], 0, static_cast<quintptr>(fullIndex));
}

QModelIndex ColumnListModel::index(int row, int column, const QModelIndex& parent) const
{
    // Children hang from column 0 alone, as is usual for Qt tree models; rowCount keeps to the
    // same rule.
    if (parent.isValid() && parent.column() != 0)
        return {};
    const int32 parentRow = parent.isValid() ? static_cast<int32>(parent.internalId()) : -1;
    const auto [first, end] = ChildRange(parentRow);
    if (row < 0 || row >= end - first || column < 0 || column >= fColumns)
        return {};
    return createIndex(
        row, column, static_cast<quintptr>(fChildren[static_cast<size_t>(first + row)]));
}

QModelIndex ColumnListModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    const int32 parentRow = fParent[child.internalId()];
    return IndexOfRow(parentRow);
}

int ColumnListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const auto [first, end]
        = ChildRange(parent.isValid() ? static_cast<int32>(parent.internalId()) : -1);
    return end - first;
}

int ColumnListModel::columnCount(const QModelIndex&) const
{
    return fColumns;
}

bool ColumnListModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant ColumnListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int32 row = static_cast<int32>(index.internalId());
    ListLock lock(fList);
    // Rows emptied since the last Sync are no longer asked for.
    if (fList->Rows().ClearCount() != fClears)
        return {};
    const CLVListItem* item = fList->FullListItemAt(row);
    if (item == nullptr)
        return {};
    if (role == Qt::SizeHintRole) {
        const CLVColumn* column = fList->ColumnAt(index.column());
        return QSize(column != nullptr ? static_cast<int>(column->Width()) : 0,
            static_cast<int>(fList->RowHeight(row)));
    }
    if (role == Qt::ToolTipRole) {
        // The row's whole texts, shown by the view wherever the pointer rests on
        // the row; as rich text, so that no title is ever taken for markup.
        const std::string tip = fList->RowToolTip(row);
        if (tip.empty())
            return {};
        // The text is escaped before its newlines are replaced, or the inserted line breaks would
        // be escaped as well.
        return QStringLiteral("<p style='white-space:pre'>")
            + QString::fromUtf8(tip.c_str()).toHtmlEscaped().replace('\n', QStringLiteral("<br>"))
            + QStringLiteral("</p>");
    }
    // Size and tooltip are answered above for any kind of item; the roles below need the cells of
    // a CLVEasyItem.
    const auto* easy = dynamic_cast<const CLVEasyItem*>(item);
    const CLVEasyItem::Cell* cell = easy != nullptr ? easy->CellAt(index.column()) : nullptr;
    if (cell == nullptr)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        if (cell->kind == CLVEasyItem::Cell::Kind::Text)
            return QString::fromUtf8(cell->text.data(), static_cast<qsizetype>(cell->text.size()));
        return {};
    case Qt::DecorationRole:
        if (cell->kind == CLVEasyItem::Cell::Kind::Bitmap && cell->bitmap != nullptr)
            return pixmap_for_bitmap(*cell->bitmap);
        return {};
    case Qt::AccessibleTextRole:
        // A picture has no display text, so its description names the cell.
        if (cell->kind == CLVEasyItem::Cell::Kind::Bitmap && !cell->description.empty())
            return QString::fromUtf8(
                cell->description.data(), static_cast<qsizetype>(cell->description.size()));
        return {};
    default:
        return {};
    }
}

QVariant ColumnListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    ListLock lock(fList);
    const CLVColumn* column = fList->ColumnAt(section);
    // A section without a column gives an empty label.
    return column != nullptr ? QString::fromUtf8(column->Label()) : QString();
}

Qt::ItemFlags ColumnListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
