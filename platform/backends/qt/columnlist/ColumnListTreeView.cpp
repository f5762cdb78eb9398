/*
 * Presents a ColumnListView through Qt and feeds the user's input back to it. A press or key is
 * delivered to the list under the window's lock, and SyncFromList then carries the resulting rows,
 * widths, open folders and selection into Qt before the lock is released. Painting goes straight
 * to the list's items and geometry in drawRow, so the model mainly supplies structure and indices.
 * An index's internalId is the row's full-list number. Such numbers go stale when the list is
 * cleared, so drawing and the lookups for assistive technology first compare the model's clear
 * count with the list's.
 */
#include "ColumnListTreeView.h"

#include <algorithm>

#include <QAccessible>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOption>

#include <Bitmap.h>
#include <CLVContainerView.h>
#include <CLVEasyItem.h>
#include <ColumnListView.h>
#include <Window.h>

#include "BitmapPixmap.h"
#include "ColumnListAccessible.h"
#include "ColumnListHeader.h"
#include "ColumnListModel.h"

namespace {

// Used both for placing text in drawRow and for the width in DrawnText, so that the reported
// elision matches the drawn one.
constexpr int kTextPadding = static_cast<int>(kCellTextInset);

// Holds the list's window lock while the view reads or feeds the list.
class WindowLock {
public:
    // Remembers whether the lock was obtained, since the destructor must release just what was
    // taken. Locks nest here: SyncSelection, for one, calls NameColumn while the window is already
    // locked.
    explicit WindowLock(ColumnListView* list) : fList(list), fLocked(list->LockLooper()) { }
    ~WindowLock()
    {
        if (fLocked)
            fList->UnlockLooper();
    }
    // A copy would release the same lock a second time.
    WindowLock(const WindowLock&) = delete;
    WindowLock& operator=(const WindowLock&) = delete;
    bool IsLocked() const { return fLocked; }

private:
    ColumnListView* fList;
    bool fLocked;
};

// A BRect includes its right and bottom edges, so its width is one less than the pixels it covers.
// Left 10 and right 29 give an IntegerWidth of 19 and a QRect 20 wide; with dx 4 it starts at x 6.
QRect to_qrect(BRect rect, int dx, int dy)
{
    return QRect(static_cast<int>(rect.left) - dx, static_cast<int>(rect.top) - dy,
        rect.IntegerWidth() + 1, rect.IntegerHeight() + 1);
}

// Turns a Qt key into the one-byte, zero-terminated string that DeliverKeyDown is given. The
// arrays are static so that the pointer stays good after the return. Null marks a key the list
// does not handle, which keyPressEvent then passes on.
const char* key_bytes(int key)
{
    static const char up[] = { static_cast<char>(B_UP_ARROW), 0 };
    static const char down[] = { static_cast<char>(B_DOWN_ARROW), 0 };
    static const char left[] = { static_cast<char>(B_LEFT_ARROW), 0 };
    static const char right[] = { static_cast<char>(B_RIGHT_ARROW), 0 };
    static const char home[] = { static_cast<char>(kListKeyHome), 0 };
    static const char end[] = { static_cast<char>(kListKeyEnd), 0 };
    static const char pageUp[] = { static_cast<char>(kListKeyPageUp), 0 };
    static const char pageDown[] = { static_cast<char>(kListKeyPageDown), 0 };
    static const char space[] = { static_cast<char>(B_SPACE), 0 };
    switch (key) {
    case Qt::Key_Up:
        return up;
    case Qt::Key_Down:
        return down;
    case Qt::Key_Left:
        return left;
    case Qt::Key_Right:
        return right;
    case Qt::Key_Home:
        return home;
    case Qt::Key_End:
        return end;
    case Qt::Key_PageUp:
        return pageUp;
    case Qt::Key_PageDown:
        return pageDown;
    case Qt::Key_Space:
        return space;
    default:
        return nullptr;
    }
}

}  // namespace

// The model and the header become children of this widget, which frees them with it; the list is
// merely referenced and has to outlive the view.
ColumnListTreeView::ColumnListTreeView(ColumnListView* list, QWidget* parent)
    : QTreeView(parent)
    , fList(list)
    , fModel(new ColumnListModel(list, this))
    , fHeader(new ColumnListHeader(this))
{
    // Comes before the header() calls below, which would otherwise set up the default header that
    // this one replaces.
    setHeader(fHeader);
    setModel(fModel);
    // The list draws its own indent and expanders where its geometry says.
    setIndentation(0);
    setRootIsDecorated(false);
    // Stops the user from expanding rows through Qt; setExpanded still works from code, and
    // SyncOutline relies on that.
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    setSortingEnabled(false);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setUniformRowHeights(true);
    setTextElideMode(Qt::ElideNone);
    // Without a container Qt's default scroll bars and frame stay.
    if (const CLVContainerView* container = list->Container()) {
        setHorizontalScrollBarPolicy(
            container->HasHorizontalScrollBar() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(
            container->HasVerticalScrollBar() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        setFrameShape(container->Border() == B_NO_BORDER ? QFrame::NoFrame : QFrame::StyledPanel);
    }
    // Widths come from the list, including that of a stretched last column, so Qt must not stretch
    // one itself.
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(false);
    // Keeps the style's larger minimum from overriding a narrow width; the list's own limits are
    // applied in ColumnDragged.
    header()->setMinimumSectionSize(1);
    // This signal also fires for resizes made in code, which is why ColumnDragged checks
    // fApplyingWidths.
    connect(header(), &QHeaderView::sectionResized, this,
        [this](int column, int, int newWidth) { ColumnDragged(column, newWidth); });
    if (list->Name() != nullptr && list->Name()[0] != '\0')
        setAccessibleName(QString::fromUtf8(list->Name()));
}

ColumnListTreeView::~ColumnListTreeView() = default;

// The order matters: the model is brought up to date first because the later steps look up indices
// in it, and the outline precedes scrolling because row positions depend on which folders are
// open.
void ColumnListTreeView::SyncFromList()
{
    const bool rowsReplaced = fModel->Sync();
    if (rowsReplaced) {
        // Cells of the rows that went are gone for assistive technology too.
        if (auto* table
            = dynamic_cast<ColumnListAccessible*>(QAccessible::queryAccessibleInterface(this)))
            table->ForgetCells();
        // Row numbers now mean other rows. If row 3 was selected before and after the change,
        // AnnounceFocus would see no difference and stay silent about the new row.
        fAnnouncedFocusRow = -1;
    }
    // With uniform heights Qt measures one row and applies its height to the rest, so rows of
    // differing heights would be misplaced if this stayed on.
    setUniformRowHeights(fList->Rows().HasUniformRowHeight());
    SyncColumns();
    SyncOutline(rowsReplaced);
    SyncSelection();
    // Scrolls just when the list asks for it, so that an ordinary sync leaves the user's scroll
    // position alone.
    if (fList->TakeScrollToSelection()) {
        const QModelIndex selected = fModel->IndexOfRow(fList->FullListCurrentSelection(0));
        if (selected.isValid())
            scrollTo(selected);
    }
    // After the scrolling, so that the list ends up with the final offset.
    ReportViewport();
    // Screen readers hear of a flipped check or a new text only through the
    // model's change signal, which the item view passes on to them.
    if (!rowsReplaced)
        fModel->AnnounceChangedRows(RowsInView());
    // drawRow reads the list directly, so a change that causes no model signal still needs this
    // repaint to show.
    viewport()->update();
}

// Walks down from the row at the top edge until a row starts at or below the bottom edge, so
// partly visible rows count. With a height of 100 and rows 30 high starting at 0, the tops 0, 30,
// 60 and 90 are taken and 120 ends the walk. An empty view gives an empty result.
std::vector<int32> ColumnListTreeView::RowsInView() const
{
    std::vector<int32> rows;
    const int bottom = viewport()->height();
    for (QModelIndex at = indexAt(QPoint(0, 0)); at.isValid() && visualRect(at).top() < bottom;
         at = indexBelow(at))
        rows.push_back(static_cast<int32>(at.internalId()));
    return rows;
}

// Does nothing while the list's column generation is the one last applied, which keeps frequent
// syncs cheap. The window must be locked.
void ColumnListTreeView::SyncColumns()
{
    if (fList->ColumnGeneration() == fColumnGeneration)
        return;
    fColumnGeneration = fList->ColumnGeneration();
    // resizeSection emits sectionResized at once; without this flag each width set here would
    // return through ColumnDragged as if the user had dragged it.
    fApplyingWidths = true;
    std::vector<bool> mergesRight;
    for (int32 i = 0; i < fList->CountColumns(); ++i) {
        const CLVColumn* column = fList->ColumnAt(i);
        mergesRight.push_back((column->Flags() & CLV_MERGE_WITH_RIGHT) != 0);
        // Fixed bars the user's drag, not the resizeSection call below.
        header()->setSectionResizeMode(
            i, column->IsResizable() ? QHeaderView::Interactive : QHeaderView::Fixed);
        const int width = static_cast<int>(fList->ShownColumnWidth(i));
        if (header()->sectionSize(i) != width)
            header()->resizeSection(i, width);
    }
    fHeader->SetMergesRight(std::move(mergesRight));
    fApplyingWidths = false;
}

// After a replacement the open state of the whole outline is rebuilt; otherwise just the rows the
// list reports as changed are touched.
void ColumnListTreeView::SyncOutline(bool rowsReplaced)
{
    const OutlineList& rows = fList->Rows();
    if (rowsReplaced) {
        // The result is dropped on purpose: the loop below reads the current state of every row.
        fList->TakeOutlineChanges();
        // Qt stores these until its next layout, which the reset already asked for.
        for (int32 i = 0; i < rows.CountAll(); ++i) {
            const CLVListItem* item = rows.At(i);
            // The reset left the rows collapsed, so open folders are the ones that need a call.
            if (item->IsSuperItem() && item->IsExpanded())
                setExpanded(fModel->IndexOfRow(i), true);
        }
        return;
    }
    for (int32 i : fList->TakeOutlineChanges()) {
        // A reported row may no longer have an item; it is then passed over.
        const CLVListItem* item = rows.At(i);
        if (item != nullptr)
            setExpanded(fModel->IndexOfRow(i), item->IsSuperItem() && item->IsExpanded());
    }
}

// Makes Qt's current index and selection follow the list's. The index starts in column 0 and moves
// when the name column lies further right, so a name column of 0 or -1 leaves it there.
void ColumnListTreeView::SyncSelection()
{
    const int32 row = fList->FullListCurrentSelection(0);
    QModelIndex selected = fModel->IndexOfRow(row);
    // The current cell is the one that names the row, which is what a
    // screen reader announces as the focus.
    if (selected.isValid() && NameColumn(row) > 0)
        selected = selected.siblingAtColumn(NameColumn(row));
    // Setting an unchanged selection again is avoided. Both tests are needed, since an index can
    // be current without being selected.
    if (selected != currentIndex() || !selectionModel()->isSelected(selected)) {
        if (selected.isValid())
            selectionModel()->setCurrentIndex(
                selected, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        else
            selectionModel()->clear();
    }
    // Runs even when the selection stayed the same, because the widget may have gained or lost the
    // focus meanwhile.
    AnnounceFocus();
}

std::vector<int32> ColumnListTreeView::ShownRows() const
{
    WindowLock lock(fList);
    std::vector<int32> rows;
    // The list was cleared since the last sync, so its row numbers no longer match the model's;
    // the caller gets no rows instead of mismatched ones.
    if (fModel->SyncedClearCount() != fList->Rows().ClearCount())
        return rows;
    // CountItems and ItemAt go by the shown rows, so each position is translated to its full-list
    // number.
    for (int32 i = 0; i < fList->CountItems(); ++i)
        rows.push_back(fList->FullListIndexOf(fList->ItemAt(i)));
    return rows;
}

QRect ColumnListTreeView::DrawnCellRect(int32 fullIndex, int32 column) const
{
    WindowLock lock(fList);
    const CLVListItem* item = fList->FullListItemAt(fullIndex);
    const QModelIndex index = fModel->IndexOfRow(fullIndex);
    if (item == nullptr || !index.isValid()
        || fModel->SyncedClearCount() != fList->Rows().ClearCount())
        return {};
    // Invalid when Qt does not lay the row out, as inside a collapsed folder.
    const QRect row = visualRect(index);
    if (!row.isValid())
        return {};
    // The expander's frame replaces this one in an expander column, so that assistive technology
    // finds the control itself.
    BRect frame = item->ItemColumnFrame(column, fList);
    const BRect expander = fList->ExpanderFrame(fullIndex);
    if (expander.IsValid() && fList->ColumnAt(column) != nullptr
        && (fList->ColumnAt(column)->Flags() & CLV_EXPANDER) != 0)
        frame = expander;
    if (!frame.IsValid())
        return {};
    // As drawRow places it: the list's geometry less the scroll offset
    // sideways, the row where Qt put it.
    const int dy = static_cast<int>(fList->ItemFrame(fullIndex).top) - row.top();
    return to_qrect(frame, horizontalOffset(), dy);
}

// A row that is missing or not a CLVEasyItem fails the cast and yields -1, as does one without a
// text cell.
int32 ColumnListTreeView::NameColumn(int32 fullIndex) const
{
    WindowLock lock(fList);
    const auto* easy = dynamic_cast<const CLVEasyItem*>(fList->FullListItemAt(fullIndex));
    for (int32 column = 0; easy != nullptr && column < fList->CountColumns(); ++column) {
        const CLVEasyItem::Cell* cell = easy->CellAt(column);
        if (cell != nullptr && cell->kind == CLVEasyItem::Cell::Kind::Text)
            return column;
    }
    return -1;
}

// Press and release are delivered under one lock, followed by a single sync. The point is already
// in the list's coordinates and so bypasses ListPointAt.
void ColumnListTreeView::ClickList(BPoint where)
{
    BWindow* window = fList->Window();
    if (window == nullptr || !window->Lock())
        return;
    window->DeliverMouseDown(fList, where, B_PRIMARY_MOUSE_BUTTON, 1);
    window->DeliverMouseUp(fList, where);
    SyncFromList();
    window->Unlock();
}

void ColumnListTreeView::AnnounceFocus()
{
    // Without the focus the row counts as -1, so losing the focus is handled as a move away from
    // the last row.
    const int32 row = hasFocus() ? fList->FullListCurrentSelection(0) : -1;
    // The row is recorded even while no assistive technology is active, so that a later move
    // starts from the right previous row.
    if (row == fAnnouncedFocusRow || !QAccessible::isActive()) {
        fAnnouncedFocusRow = row;
        return;
    }
    const int32 before = fAnnouncedFocusRow;
    fAnnouncedFocusRow = row;
    auto* table = dynamic_cast<ColumnListAccessible*>(QAccessible::queryAccessibleInterface(this));
    if (table == nullptr)
        return;
    // A state change event names the flags that changed, not their new values, so the same state
    // serves for the cell losing the focus and the one gaining it.
    QAccessible::State focused;
    focused.focused = true;
    if (QAccessibleInterface* old = table->CellOf(before, NameColumn(before))) {
        QAccessibleStateChangeEvent left(old, focused);
        QAccessible::updateAccessibility(&left);
    }
    if (QAccessibleInterface* now = table->CellOf(row, NameColumn(row))) {
        QAccessibleEvent event(now, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
        QAccessibleStateChangeEvent came(now, focused);
        QAccessible::updateAccessibility(&came);
    }
}

// Hands a width dragged by the user to the list, then corrects the header if the list settled on
// another one.
void ColumnListTreeView::ColumnDragged(int column, int newWidth)
{
    if (fApplyingWidths)
        return;
    WindowLock lock(fList);
    fList->SetColumnWidth(column, static_cast<float>(newWidth));
    const CLVColumn* changed = fList->ColumnAt(column);
    // Marks the list's new generation as applied, so that the next SyncColumns does not go through
    // the columns again for this drag.
    fColumnGeneration = fList->ColumnGeneration();
    // The list may refuse (a minimum width, the stretched last column): show what it kept.
    const int shown = static_cast<int>(fList->ShownColumnWidth(column));
    // If the user drags to 5 and the list keeps 20, the section is set back to 20. The flag stops
    // that resize from re-entering this method.
    if (changed != nullptr && shown != newWidth) {
        fApplyingWidths = true;
        header()->resizeSection(column, shown);
        fApplyingWidths = false;
    }
    viewport()->update();
}

// Passes on Qt's scroll offset and viewport size in pixels. The caller holds the window's lock.
void ColumnListTreeView::ReportViewport()
{
    fList->SetScrollOffset(
        BPoint(static_cast<float>(horizontalOffset()), static_cast<float>(verticalOffset())));
    fList->SetViewportSize(
        static_cast<float>(viewport()->width()), static_cast<float>(viewport()->height()));
}

void ColumnListTreeView::resizeEvent(QResizeEvent* event)
{
    QTreeView::resizeEvent(event);
    WindowLock lock(fList);
    // Must precede SyncColumns, which asks the list for widths that can depend on the viewport's
    // size.
    ReportViewport();
    // The last column follows the right edge.
    SyncColumns();
}

void ColumnListTreeView::scrollContentsBy(int dx, int dy)
{
    // The base class scrolls first, so that the offset reported below is the new one.
    QTreeView::scrollContentsBy(dx, dy);
    WindowLock lock(fList);
    ReportViewport();
}

// Reads the list's frames, so the window must be locked.
BPoint ColumnListTreeView::ListPointAt(QPoint pos) const
{
    const float x = static_cast<float>(pos.x() + horizontalOffset());
    // Vertically the row that is drawn under the pointer decides, so that the
    // point lies in that row's cells in the list's geometry.
    const QModelIndex index = indexAt(pos);
    if (index.isValid()) {
        const int32 row = static_cast<int32>(index.internalId());
        const BRect frame = fList->ItemFrame(row);
        if (frame.IsValid()) {
            // Takes the distance into the row as Qt shows it and adds it to the row's top in the
            // list: 5 pixels into a row whose frame starts at 200 gives 205. The clamp keeps the
            // point inside the frame should Qt's row be taller.
            const float into = static_cast<float>(pos.y() - visualRect(index).top());
            return BPoint(x, frame.top + std::clamp(into, 0.0f, frame.Height()));
        }
    }
    // No row lies under the pointer, so the plain scroll offset is used.
    return BPoint(x, static_cast<float>(pos.y() + verticalOffset()));
}

void ColumnListTreeView::mousePressEvent(QMouseEvent* event)
{
    DeliverPress(event, 1);
}

void ColumnListTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Every press is a click of its own for the list (expanders toggle each time).
    DeliverPress(event, 2);
}

// QTreeView's own press handling is not called, as it would select rows without the list knowing.
void ColumnListTreeView::DeliverPress(QMouseEvent* event, int32 clicks)
{
    // Done before locking: focusInEvent takes the lock and syncs by itself, and the mouse reason
    // tells it to leave MakeFocus to the click.
    setFocus(Qt::MouseFocusReason);
    BWindow* window = fList->Window();
    if (window == nullptr)
        return;
    // Built from the buttons held down, so a right press while the left is held reports both.
    int32 buttons = 0;
    if (event->buttons() & Qt::LeftButton)
        buttons |= B_PRIMARY_MOUSE_BUTTON;
    if (event->buttons() & Qt::RightButton)
        buttons |= B_SECONDARY_MOUSE_BUTTON;
    if (event->buttons() & Qt::MiddleButton)
        buttons |= B_TERTIARY_MOUSE_BUTTON;
    if (!window->Lock())
        return;
    // Worked out once the lock is held and before delivery, since the click may change the rows'
    // geometry.
    const BPoint where = ListPointAt(event->position().toPoint());
    window->DeliverMouseDown(fList, where, buttons, clicks);
    SyncFromList();
    window->Unlock();
    event->accept();
}

void ColumnListTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    BWindow* window = fList->Window();
    if (window != nullptr && window->Lock()) {
        window->DeliverMouseUp(fList, ListPointAt(event->position().toPoint()));
        window->Unlock();
    }
    event->accept();
}

void ColumnListTreeView::mouseMoveEvent(QMouseEvent* event)
{
    // No drag selection: the list's selection changes only on a press.
    event->accept();
}

// Unhandled keys go to QWidget and skip QTreeView, whose key navigation and type-ahead search
// would move Qt's current row without the list.
void ColumnListTreeView::keyPressEvent(QKeyEvent* event)
{
    const char* bytes = key_bytes(event->key());
    BWindow* window = fList->Window();
    if (bytes == nullptr || window == nullptr) {
        // Tab and the like move the focus as usual; no other key acts on the rows.
        QWidget::keyPressEvent(event);
        return;
    }
    if (!window->Lock())
        return;
    window->DeliverKeyDown(fList, bytes);
    SyncFromList();
    window->Unlock();
    event->accept();
}

void ColumnListTreeView::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    BWindow* window = fList->Window();
    if (window == nullptr || !window->Lock())
        return;
    // A click gives the list its focus itself, with the row it hit.
    if (event->reason() != Qt::MouseFocusReason)
        fList->MakeFocus(true);
    // Needed for the focus as well as the contents: it ends in AnnounceFocus, which now finds
    // hasFocus() true.
    SyncFromList();
    window->Unlock();
}

void ColumnListTreeView::focusOutEvent(QFocusEvent* event)
{
    QTreeView::focusOutEvent(event);
    WindowLock lock(fList);
    // hasFocus() is already false here, so this reports the focus as leaving the last announced
    // row.
    AnnounceFocus();
}

void ColumnListTreeView::paintEvent(QPaintEvent* event)
{
    // The rows are painted first so that the frame lies on top of them.
    QTreeView::paintEvent(event);
    if (!hasFocus())
        return;
    // The rows draw no focus of their own, and the selected row looks the same
    // with and without it: a frame round the list shows where the keys go.
    const QRect area = viewport()->rect();
    // An outline only: the styles' focus frames may tint what they enclose.
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(QPalette::Active, QPalette::Highlight), 1));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel outline covers one pixel more than the rectangle's size, so 100 pixels need a
    // width of 99; otherwise the right and bottom lines would fall outside the viewport.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
}

// Paints the whole row in place of Qt's delegates: background first, then each cell clipped to its
// frame, and the expander last.
void ColumnListTreeView::drawRow(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    WindowLock lock(fList);
    const int32 row = static_cast<int32>(index.internalId());
    const CLVListItem* item = fList->FullListItemAt(row);
    // Rows emptied since the last sync wait for it; rows appended since keep the
    // places of the rows above them.
    if (item == nullptr || fModel->SyncedClearCount() != fList->Rows().ClearCount())
        return;
    // Taken from the list and written over Qt's own flag, so that the row is painted as the list
    // has it.
    const bool selected = fList->FullListCurrentSelection(0) == row;

    QStyleOptionViewItem rowOption = option;
    rowOption.state.setFlag(QStyle::State_Selected, selected);
    if (selected)
        painter->fillRect(option.rect,
            palette().brush(
                hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight));
    style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &rowOption, painter, this);

    // Horizontally the list's geometry less the scroll offset; vertically the
    // row where Qt put it (the heights are the list's own).
    const int dx = horizontalOffset();
    // The distance between the row's place in the list and on screen. A row at 200 in the list
    // that Qt puts at 40 gives 160, and subtracting that from each frame lands its cells at 40.
    const int dy = static_cast<int>(fList->ItemFrame(row).top) - option.rect.top();
    const auto* easy = dynamic_cast<const CLVEasyItem*>(item);
    const QPalette::ColorRole textRole = selected ? QPalette::HighlightedText : QPalette::Text;
    for (int32 column = 0; easy != nullptr && column < fList->CountColumns(); ++column) {
        const CLVEasyItem::Cell* cell = easy->CellAt(column);
        const BRect frame = item->ItemColumnFrame(column, fList);
        if (cell == nullptr || !frame.IsValid())
            continue;
        const QRect rect = to_qrect(frame, dx, dy);
        // Save and restore confine the clip and pen to this cell; a leftover clip would hide the
        // expander drawn later.
        painter->save();
        // Text that is not elided can be wider than its cell and would run into the next one.
        painter->setClipRect(rect);
        if (cell->kind == CLVEasyItem::Cell::Kind::Text) {
            painter->setPen(palette().color(textRole));
            const QRect textRect = rect.adjusted(kTextPadding, 0, 0, 0);
            painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                DrawnText(row, column, painter->fontMetrics(), textRect.width()));
        } else if (cell->kind == CLVEasyItem::Cell::Kind::Bitmap && cell->bitmap != nullptr) {
            const QPixmap pixmap = pixmap_for_bitmap(*cell->bitmap);
            // Centres the bitmap: 16 pixels in a 20 pixel cell start 2 below the top. A taller one
            // starts above the cell and is clipped at both ends.
            const int y = rect.top() + (rect.height() - pixmap.height()) / 2;
            painter->drawPixmap(rect.left() + static_cast<int>(cell->offset), y, pixmap);
        }
        painter->restore();
    }
    // Drawn here because the indentation is zero and drawBranches is empty, so Qt paints no
    // expander itself.
    const BRect expander = fList->ExpanderFrame(row);
    if (expander.IsValid()) {
        QStyleOption branch;
        branch.initFrom(this);
        branch.rect = to_qrect(expander, dx, dy);
        // State_Children makes the style draw an expander; State_Open below selects its open form.
        branch.state = QStyle::State_Item | QStyle::State_Children;
        branch.state.setFlag(QStyle::State_Open, item->IsExpanded());
        branch.state.setFlag(QStyle::State_Selected, selected);
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &branch, painter, this);
    }
}

// Shared by drawRow and the public overload, so both give the same text for the same width and
// font. Anything but a text cell yields an empty string.
QString ColumnListTreeView::DrawnText(
    int32 fullIndex, int32 column, const QFontMetrics& metrics, int width) const
{
    const auto* easy = dynamic_cast<const CLVEasyItem*>(fList->FullListItemAt(fullIndex));
    const CLVEasyItem::Cell* cell = easy != nullptr ? easy->CellAt(column) : nullptr;
    if (cell == nullptr || cell->kind != CLVEasyItem::Cell::Kind::Text)
        return {};
    const QString text
        = QString::fromUtf8(cell->text.data(), static_cast<qsizetype>(cell->text.size()));
    const CLVColumn* shown = fList->ColumnAt(column);
    // Otherwise the text is cut off at the cell's edge.
    if (cell->truncate || (shown != nullptr && (shown->Flags() & CLV_ELIDES_TEXT) != 0))
        return metrics.elidedText(text, Qt::ElideRight, width);
    return text;
}

QString ColumnListTreeView::DrawnText(int32 fullIndex, int32 column) const
{
    WindowLock lock(fList);
    const CLVListItem* item = fList->FullListItemAt(fullIndex);
    if (item == nullptr)
        return {};
    const BRect frame = item->ItemColumnFrame(column, fList);
    if (!frame.IsValid())
        return {};
    // Repeats drawRow's width: a frame from 0 to 99 covers 100 pixels, less the padding on the
    // left.
    return DrawnText(fullIndex, column, fontMetrics(), frame.IntegerWidth() + 1 - kTextPadding);
}
