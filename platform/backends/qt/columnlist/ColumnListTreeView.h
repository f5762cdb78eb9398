#pragma once
// The Qt face of a ColumnListView: a QTreeView with the list's header, rows and
// scroll bars. The list holds all state; this view shows it, row heights,
// column widths and the outline all taken from the list, and hands clicks and
// keys to the list's own MouseDown and KeyDown on the window's thread. Column
// widths the user drags and the scroll position go back into the list.

#include <QTreeView>

#include <vector>

#include <InterfaceDefs.h>
#include <SupportDefs.h>

class ColumnListHeader;
class ColumnListModel;
class ColumnListView;

class ColumnListTreeView : public QTreeView {
public:
    explicit ColumnListTreeView(ColumnListView* list, QWidget* parent = nullptr);
    ~ColumnListTreeView() override;

    // Shows the list's current state. GUI thread, window locked.
    void SyncFromList();
    ColumnListView* List() const { return fList; }
    ColumnListModel* ListModel() const { return fModel; }
    // The point in the list's coordinates that a click at `viewportPos` means.
    BPoint ListPointAt(QPoint viewportPos) const;

    // For assistive technology (GUI thread; each takes the window's lock).
    // Full-list indices of the shown rows, top to bottom (collapsed folders'
    // content left out), as the list has them.
    std::vector<int32> ShownRows() const;
    // Where the cell of a row is drawn, in the viewport's coordinates: its
    // frame in the list, or for a folder row's expander column the expander.
    // Empty for a row that is not shown.
    QRect DrawnCellRect(int32 fullIndex, int32 column) const;
    // The cell that names a row: its first column of text, or -1.
    int32 NameColumn(int32 fullIndex) const;
    // Clicks the list at a point in its coordinates, as the mouse would.
    void ClickList(BPoint where);
    // The text drawn in a cell at its current width, elided where its column
    // elides (takes the window's lock).
    QString DrawnText(int32 fullIndex, int32 column) const;

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override { }
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void DeliverPress(QMouseEvent* event, int32 clicks);
    // The text drawn in a cell `width` pixels wide; window locked.
    QString DrawnText(int32 fullIndex, int32 column, const QFontMetrics& metrics, int width) const;
    void SyncColumns();
    void SyncOutline(bool rowsReplaced);
    void SyncSelection();
    // The full-list indices of the rows in view, top to bottom.
    std::vector<int32> RowsInView() const;
    void ColumnDragged(int column, int newWidth);
    void ReportViewport();
    // Tells assistive technology where the focus is: the current row's name
    // cell while the list has the focus, nothing once it left.
    void AnnounceFocus();

    ColumnListView* fList;
    ColumnListModel* fModel;
    ColumnListHeader* fHeader;
    uint64_t fColumnGeneration = ~uint64_t(0);
    bool fApplyingWidths = false;
    int32 fAnnouncedFocusRow = -1;
};
