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

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override;
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void DeliverPress(QMouseEvent* event, int32 clicks);
    void SyncColumns();
    void SyncOutline(bool rowsReplaced);
    void SyncSelection();
    // The full-list indices of the rows in view, top to bottom.
    std::vector<int32> RowsInView() const;
    void ColumnDragged(int column, int newWidth);
    void ReportViewport();

    ColumnListView* fList;
    ColumnListModel* fModel;
    ColumnListHeader* fHeader;
    uint64_t fColumnGeneration = ~uint64_t(0);
    bool fApplyingWidths = false;
};
