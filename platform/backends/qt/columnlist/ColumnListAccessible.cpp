/*
 * Presents a ColumnListTreeView to assistive technology as a table of cells. Cell objects are made
 * when first asked for, registered with QAccessible and remembered by id in fCells until the model
 * is reset or the table interface is destroyed. A cell stores little more than its place and reads
 * text, position and state afresh from the view. Two row numberings meet here: the full-list
 * index, which counts hidden rows too, and the position among the shown rows, which Qt's table
 * calls use. Actions and row selection end in ClickList, so they follow the list's own click
 * rules.
 */
#include "ColumnListAccessible.h"

#include <QHeaderView>
#include <QPointer>
#include <QWindow>

#include <algorithm>

#include <CLVColumn.h>
#include <CLVListItem.h>
#include <ColumnListView.h>

#include "ColumnListModel.h"
#include "ColumnListTreeView.h"

namespace {

// Turns a full-list index into a position among the shown rows, or -1 for a hidden row. With shown
// rows 0, 1 and 5, index 5 gives 2 and index 3 gives -1.
int32 index_in(const std::vector<int32>& rows, int32 fullIndex)
{
    const auto at = std::find(rows.begin(), rows.end(), fullIndex);
    return at != rows.end() ? static_cast<int32>(at - rows.begin()) : -1;
}

// A column that does not exist counts as no expander.
bool is_expander(const ColumnListView* list, int32 column)
{
    const CLVColumn* found = list->ColumnAt(column);
    return found != nullptr && (found->Flags() & CLV_EXPANDER) != 0;
}

const char* const kExpand = "Expand";
const char* const kCollapse = "Collapse";

// One cell of a shown row, named by the row's full-list index and its column.
class CellAccessible : public QAccessibleInterface,
                       public QAccessibleTableCellInterface,
                       public QAccessibleActionInterface {
public:
    CellAccessible(ColumnListTreeView* view, int32 fullIndex, int32 column)
        : fView(view), fRow(fullIndex), fColumn(column)
    {
    }

    // A cell is valid while its view lives, its row and column exist and the row is shown. CellOf
    // relies on this to turn down cells it should not create.
    bool isValid() const override
    {
        const ColumnListTreeView* view = fView;
        return view != nullptr && view->List()->FullListItemAt(fRow) != nullptr
            && fColumn < view->List()->CountColumns() && ShownIndex() >= 0;
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        const ColumnListTreeView* view = fView;
        return view != nullptr ? view->window()->windowHandle() : nullptr;
    }
    // The parent is asked of Qt's accessibility cache each time and not stored, so no pointer to
    // it can go stale.
    QAccessibleInterface* parent() const override
    {
        return fView ? QAccessible::queryAccessibleInterface(fView.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        if (fView.isNull() || kind != QAccessible::Name)
            return {};
        // If the row is no longer in the model the index is invalid, and both lookups yield an
        // empty string. The accessible text goes first because a picture cell has its description
        // there and no display text.
        const QModelIndex index = ModelIndex();
        const QString words = index.data(Qt::AccessibleTextRole).toString();
        return !words.isEmpty() ? words : index.data(Qt::DisplayRole).toString();
    }
    void setText(QAccessible::Text, const QString&) override { }

    // DrawnCellRect is in viewport coordinates, while accessibility wants screen coordinates. A
    // cell that is not drawn gets an empty rectangle.
    QRect rect() const override
    {
        const ColumnListTreeView* view = fView;
        const QRect drawn = view != nullptr ? view->DrawnCellRect(fRow, fColumn) : QRect();
        if (view == nullptr || drawn.isEmpty())
            return {};
        return QRect(view->viewport()->mapToGlobal(drawn.topLeft()), drawn.size());
    }

    QAccessible::Role role() const override
    {
        const ColumnListTreeView* view = fView;
        return view != nullptr && is_expander(view->List(), fColumn) ? QAccessible::TreeItem
                                                                     : QAccessible::Cell;
    }

    // Selection belongs to the whole row, but focus is reported on its name cell alone, and then
    // only while the view has the keyboard focus. This must agree with focusChild, which picks the
    // same cell.
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const ColumnListTreeView* view = fView;
        if (view == nullptr)
            return state;
        const ColumnListView* list = view->List();
        state.focusable = true;
        state.selectable = true;
        const bool current = list->FullListCurrentSelection(0) == fRow;
        state.selected = current;
        state.focused = current && view->hasFocus() && fColumn == view->NameColumn(fRow);
        const QRect drawn = view->DrawnCellRect(fRow, fColumn);
        // A cell counts as invisible both when it is not drawn at all and when it is scrolled out
        // of the viewport.
        state.invisible = drawn.isEmpty() || !view->viewport()->rect().intersects(drawn);
        // The folder state is given on all cells of a folder's row, not just on the expander, so
        // it can be read from whichever cell is current.
        if (const CLVListItem* item = list->FullListItemAt(fRow);
            item != nullptr && item->IsSuperItem()) {
            state.expandable = true;
            state.expanded = item->IsExpanded();
        }
        return state;
    }

    // The casts are needed because the result is a void pointer: each base class sits at its own
    // address within the object, and the caller converts the pointer straight back to the
    // interface it asked for.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    bool isSelected() const override
    {
        const ColumnListTreeView* view = fView;
        return view != nullptr && view->List()->FullListCurrentSelection(0) == fRow;
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return fColumn; }
    // A position among the shown rows, not counting the header; it changes when folders above open
    // or close, although fRow does not.
    int rowIndex() const override { return ShownIndex(); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // A cell is worked as a click on it works: on the expander it opens or
    // closes the folder, anywhere else it selects the row or, in a check
    // cell, works the check by the list's rules.
    QStringList actionNames() const override
    {
        // The toggle action is always offered. A folder's expander adds one more, named for what a
        // click would do now: Collapse when open, Expand when closed.
        QStringList names { toggleAction() };
        if (const CLVListItem* item = ExpanderRow())
            names << QString::fromLatin1(item->IsExpanded() ? kCollapse : kExpand);
        return names;
    }
    void doAction(const QString& name) override
    {
        ColumnListTreeView* view = fView;
        // The names are worked out anew, so a request that no longer fits is dropped: Collapse on
        // a folder that has closed since does nothing. Past this check the name plays no part, as
        // all the actions lead to the same click.
        if (view == nullptr || !actionNames().contains(name))
            return;
        const ColumnListView* list = view->List();
        const CLVListItem* item = list->FullListItemAt(fRow);
        if (item == nullptr)
            return;
        // The click goes to the middle of the target, in the list's coordinates. A frame from 10
        // to 30 across is clicked at 20. The expander has a frame of its own, since a click
        // elsewhere in its cell need not hit it.
        BRect frame = ExpanderRow() != nullptr ? list->ExpanderFrame(fRow)
                                               : item->ItemColumnFrame(fColumn, list);
        if (!frame.IsValid())
            return;
        view->ClickList(BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2));
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    int32 ShownIndex() const
    {
        const ColumnListTreeView* view = fView;
        return view != nullptr ? index_in(view->ShownRows(), fRow) : -1;
    }
    // IndexOfRow gives the row's index in column 0, so the step to this cell's column is made
    // here. A row outside the model stays an invalid index.
    QModelIndex ModelIndex() const
    {
        const ColumnListTreeView* view = fView;
        const QModelIndex row
            = view != nullptr ? view->ListModel()->IndexOfRow(fRow) : QModelIndex();
        return row.isValid() ? row.siblingAtColumn(fColumn) : QModelIndex();
    }
    // The row, when this cell is its folder's expander.
    const CLVListItem* ExpanderRow() const
    {
        // Both conditions are needed: the column must be the expander column and the row must be a
        // folder.
        const ColumnListTreeView* view = fView;
        if (view == nullptr || !is_expander(view->List(), fColumn))
            return nullptr;
        const CLVListItem* item = view->List()->FullListItemAt(fRow);
        return item != nullptr && item->IsSuperItem() ? item : nullptr;
    }

    // Becomes null when the view is destroyed, which is why the methods test it before use; a
    // client may still hold the cell then.
    QPointer<ColumnListTreeView> fView;
    // The full-list index, which stays the same when folders open or close. It loses its meaning
    // when the rows are replaced, and ForgetCells then discards the cell.
    int32 fRow;
    int32 fColumn;
};

// A section of the header row.
class HeaderCellAccessible : public QAccessibleInterface {
public:
    HeaderCellAccessible(ColumnListTreeView* view, int32 column) : fView(view), fColumn(column) { }
    // Header cells depend on the column alone, so unlike a row's cell they do not become invalid
    // when rows are hidden.
    bool isValid() const override
    {
        const ColumnListTreeView* view = fView;
        return view != nullptr && fColumn < view->List()->CountColumns();
    }
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        return fView ? QAccessible::queryAccessibleInterface(fView.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override
    {
        const ColumnListTreeView* view = fView;
        if (view == nullptr || kind != QAccessible::Name)
            return {};
        return view->ListModel()->headerData(fColumn, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        const ColumnListTreeView* view = fView;
        if (view == nullptr)
            return {};
        const QHeaderView* header = view->header();
        // The section position already allows for horizontal scrolling, so mapping it from the
        // header to the screen is enough.
        const QPoint at = header->mapToGlobal(QPoint(header->sectionViewportPosition(fColumn), 0));
        return QRect(at, QSize(header->sectionSize(fColumn), header->height()));
    }
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QAccessible::State state() const override { return {}; }

private:
    QPointer<ColumnListTreeView> fView;
    int32 fColumn;
};

}  // namespace

ColumnListAccessible::ColumnListAccessible(ColumnListTreeView* view)
    : QAccessibleWidget(view, QAccessible::Tree)
{
}

ColumnListAccessible::~ColumnListAccessible()
{
    // The cells are owned by Qt's accessibility cache and not by this object, so they would stay
    // behind if they were not deleted here.
    ForgetCells();
}

// The cast holds because the constructor accepts no other kind of widget.
ColumnListTreeView* ColumnListAccessible::View() const
{
    return static_cast<ColumnListTreeView*>(widget());
}

// Deleting by id both removes the cell from Qt's cache and frees it. The map is cleared afterwards
// so that no dead id can be looked up.
void ColumnListAccessible::ForgetCells()
{
    for (const auto& [key, id] : fCells)
        QAccessible::deleteAccessibleInterface(id);
    fCells.clear();
}

// Looks in fCells first and builds the cell only if it is missing, so repeated questions get the
// same object. Registering passes ownership to Qt's cache, and the map keeps just the id.
QAccessibleInterface* ColumnListAccessible::CellOf(int32 fullIndex, int32 column) const
{
    if (fullIndex < 0 || column < 0 || column >= columnCount())
        return nullptr;
    const auto key = std::make_pair(fullIndex, column);
    const auto found = fCells.find(key);
    if (found != fCells.end())
        return QAccessible::accessibleInterface(found->second);
    auto* cell = new CellAccessible(View(), fullIndex, column);
    // The cell is not registered yet at this point, so a plain delete is right; once registered it
    // has to go through deleteAccessibleInterface.
    if (!cell->isValid()) {
        delete cell;
        return nullptr;
    }
    fCells.emplace(key, QAccessible::registerAccessibleInterface(cell));
    return cell;
}

void* ColumnListAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

// A hidden header takes up no child indexes, so the first shown row then starts at child 0.
int ColumnListAccessible::HeaderRows() const
{
    return View()->header()->isHidden() ? 0 : 1;
}

int ColumnListAccessible::columnCount() const
{
    return View()->List()->CountColumns();
}

int ColumnListAccessible::rowCount() const
{
    return static_cast<int>(View()->ShownRows().size());
}

// Children are numbered row by row, with the header's row first. Ten shown rows of three columns
// under a visible header make 33 children.
int ColumnListAccessible::childCount() const
{
    return (rowCount() + HeaderRows()) * columnCount();
}

QAccessibleInterface* ColumnListAccessible::child(int index) const
{
    const int columns = columnCount();
    // The test for no columns also protects the division below.
    if (index < 0 || columns == 0)
        return nullptr;
    // With three columns and a visible header, child 7 is row 7 / 3 - 1 = 1, column 1, and child 2
    // is row -1, column 2, a header cell. Too large an index is turned down by cellAt.
    const int row = index / columns - HeaderRows();
    const int column = index % columns;
    if (row >= 0)
        return cellAt(row, column);
    // The header's cells are kept with the others, under row -1.
    const auto key = std::make_pair(int32 { -1 }, static_cast<int32>(column));
    const auto found = fCells.find(key);
    if (found != fCells.end())
        return QAccessible::accessibleInterface(found->second);
    auto* header = new HeaderCellAccessible(View(), column);
    // The map's key type is shared with the row cells; row -1 cannot collide with them, because
    // CellOf refuses negative rows.
    fCells.emplace(key, QAccessible::registerAccessibleInterface(header));
    return header;
}

int ColumnListAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // The cast is there because tableCellInterface is not a const method; nothing is changed
    // through it.
    const QAccessibleTableCellInterface* cell = child != nullptr
        ? const_cast<QAccessibleInterface*>(child)->tableCellInterface()
        : nullptr;
    if (cell == nullptr)
        return -1;
    // The reverse of the arithmetic in child: row 1, column 1 of three columns under a visible
    // header gives (1 + 1) * 3 + 1 = 7. The two must be changed together.
    return (cell->rowIndex() + HeaderRows()) * columnCount() + cell->columnIndex();
}

// The point is in screen coordinates, as are the cells' rectangles. The search goes through the
// shown rows in order and creates cells on the way; one that is not drawn has an empty rectangle
// and cannot match.
QAccessibleInterface* ColumnListAccessible::childAt(int x, int y) const
{
    const std::vector<int32> rows = View()->ShownRows();
    for (int32 row : rows)
        for (int32 column = 0; column < columnCount(); ++column)
            if (QAccessibleInterface* cell = CellOf(row, column);
                cell != nullptr && cell->rect().contains(x, y))
                return cell;
    return nullptr;
}

QAccessibleInterface* ColumnListAccessible::focusChild() const
{
    if (!View()->hasFocus())
        return nullptr;
    const int32 row = View()->List()->FullListCurrentSelection(0);
    // CellOf answers nullptr for a negative row or column, so no separate test is needed here.
    return CellOf(row, View()->NameColumn(row));
}

// Takes a position among the shown rows and passes on the full-list index. With shown rows 0, 1
// and 5, row 2 leads to the cell of full-list row 5.
QAccessibleInterface* ColumnListAccessible::cellAt(int row, int column) const
{
    const std::vector<int32> rows = View()->ShownRows();
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return nullptr;
    return CellOf(rows[static_cast<size_t>(row)], column);
}

QString ColumnListAccessible::columnDescription(int column) const
{
    return View()->ListModel()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

int ColumnListAccessible::selectedCellCount() const
{
    // Rows are selected whole, so the count is either 0 or the number of columns.
    return selectedRowCount() * columnCount();
}

QList<QAccessibleInterface*> ColumnListAccessible::selectedCells() const
{
    QList<QAccessibleInterface*> cells;
    const int32 row = View()->List()->FullListCurrentSelection(0);
    for (int32 column = 0; column < columnCount(); ++column)
        if (QAccessibleInterface* cell = CellOf(row, column))
            cells << cell;
    return cells;
}

int ColumnListAccessible::selectedRowCount() const
{
    return selectedRows().size();
}

// The list's first selected row is the one reported, so the result has at most one entry. It is a
// shown position; a selected row hidden in a closed folder gives an empty list.
QList<int> ColumnListAccessible::selectedRows() const
{
    const int32 shown = index_in(View()->ShownRows(), View()->List()->FullListCurrentSelection(0));
    return shown >= 0 ? QList<int> { shown } : QList<int> {};
}

bool ColumnListAccessible::isRowSelected(int row) const
{
    return selectedRows().contains(row);
}

bool ColumnListAccessible::selectRow(int row)
{
    // As a click on the row's name selects it.
    const std::vector<int32> rows = View()->ShownRows();
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return false;
    const int32 fullIndex = rows[static_cast<size_t>(row)];
    const int32 column = View()->NameColumn(fullIndex);
    const CLVListItem* item = View()->List()->FullListItemAt(fullIndex);
    if (item == nullptr || column < 0)
        return false;
    const BRect frame = item->ItemColumnFrame(column, View()->List());
    // True means that the click was passed on; what it does is left to the list.
    View()->ClickList(BPoint((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2));
    return true;
}

void ColumnListAccessible::modelChange(QAccessibleTableModelChangeEvent* event)
{
    // A reset may give the same full-list index to another row, so the cells cannot be kept. Other
    // changes leave them in place, since they read their contents afresh.
    if (event->modelChangeType() == QAccessibleTableModelChangeEvent::ModelReset)
        ForgetCells();
}

// The object's type decides, not the class name. Returning nullptr lets Qt go on to other
// factories.
QAccessibleInterface* column_list_accessible(const QString&, QObject* object)
{
    if (auto* view = dynamic_cast<ColumnListTreeView*>(object))
        return new ColumnListAccessible(view);
    return nullptr;
}
