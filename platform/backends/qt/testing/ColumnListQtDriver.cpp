/*
 * Finds the Qt tree that shows a given column list, sends it mouse, key, scroll and resize input,
 * and reads back what it displays. Calls look the tree up afresh through tree_of, so no pointer to
 * it outlives a call. Rows are named by their full index, which the model turns into a Qt index;
 * functions that aim at a row go through row_band and give up when the row is out of view. Without
 * a tree the answers are neutral: false, zero, -1 or empty. Since widgets are touched directly,
 * the callers must be on the main thread.
 */
#include "ColumnListQtDriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QThread>
#include <QToolTip>

#include <optional>

#include "PaintWatch.h"
#include "columnlist/ColumnListModel.h"
#include "columnlist/ColumnListTreeView.h"

namespace {

// Searches the application's widgets for the tree whose List() is this very pointer. The result
// can go stale once events run, because they may delete the widget.
ColumnListTreeView* tree_of(const ColumnListView* list)
{
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* tree = dynamic_cast<ColumnListTreeView*>(widget);
        if (tree != nullptr && tree->List() == list)
            return tree;
    }
    return nullptr;
}

// The row's band in viewport coordinates, as Qt lays the rows out.
std::optional<QRect> row_band(ColumnListTreeView* tree, int32 fullIndex)
{
    const QModelIndex index = tree->ListModel()->IndexOfRow(fullIndex);
    if (!index.isValid())
        return std::nullopt;
    // Column 0 may be scrolled out sideways; the band spans the whole row.
    const QRect rect = tree->visualRect(index);
    // A partly visible row still counts. In a viewport 200 high, a row at top 190 passes, while
    // one at top 200 does not, as the last line is 199. A row under a collapsed parent has an
    // invalid rect, which must be tested separately because the band takes its width from the
    // viewport.
    const QRect band(0, rect.top(), tree->viewport()->width(), rect.height());
    if (!rect.isValid() || !tree->viewport()->rect().intersects(band))
        return std::nullopt;
    return band;
}

}  // namespace

bool qt_wait_for(const std::function<bool()>& condition, int timeoutMs)
{
    // Short naps between rounds of events, so that what is timed is the work
    // and not the wait.
    QElapsedTimer timer;
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // timeout of zero. The clock is read only between rounds, so a slow round can overrun the
    // limit.
    timer.start();
    while (!condition()) {
        if (timer.elapsed() >= timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // processEvents leaves deferred deletions pending, so they are delivered by hand;
        // otherwise a condition waiting for a deleteLater to take effect might not come true.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A second test skips the nap once the condition holds. The condition can thus run twice
        // in a round and should not have side effects.
        if (!condition())
            QThread::usleep(200);
    }
    return true;
}

// Waits for the tree to exist and then for it to paint. Both waits get the full timeout, so the
// call can take about twice timeoutMs.
bool qt_wait_for_list_paint(const ColumnListView* list, int timeoutMs)
{
    if (!qt_wait_for([&] { return tree_of(list) != nullptr; }, timeoutMs))
        return false;
    ColumnListTreeView* tree = tree_of(list);
    // The watch must stand before the repaint is requested, or the paint could be missed. update()
    // only schedules the paint, which arrives while events are processed.
    PaintWatch watch(tree->viewport());
    tree->viewport()->update();
    return watch.WaitForPaint(timeoutMs);
}

// Clicks the middle of whatever is drawn in exactly this colour within the row. The target is the
// centre of the box around the matching pixels, so matches at x 10 and x 30 lead to a click at 20.
// Antialiased edge pixels of another shade do not match.
bool qt_click_drawn_color(const ColumnListView* list, int32 fullIndex, rgb_color color)
{
    ColumnListTreeView* tree = tree_of(list);
    if (tree == nullptr)
        return false;
    const std::optional<QRect> band = row_band(tree, fullIndex);
    if (!band)
        return false;
    const qreal scale = tree->viewport()->devicePixelRatioF();
    const QImage image = tree->viewport()->grab().toImage();
    const QRgb wanted = qRgb(color.red, color.green, color.blue);
    QRect found;
    for (int y = band->top(); y <= band->bottom(); ++y) {
        for (int x = 0; x < band->width(); ++x) {
            // The grabbed image is in device pixels, the band in logical ones: at scale 2 the
            // point (10, 5) is read at (20, 10). Clicks need logical coordinates, so those are
            // what is collected.
            const QPoint pixel(static_cast<int>(x * scale), static_cast<int>(y * scale));
            // The mask drops alpha and compares only red, green and blue. Parts of the band beyond
            // the viewport fall outside the image and are skipped.
            if (image.valid(pixel) && (image.pixel(pixel) & 0xffffff) == (wanted & 0xffffff))
                found = found.united(QRect(x, y, 1, 1));
        }
    }
    if (found.isNull())
        return false;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, found.center());
    return true;
}

// True means that the click was sent. Only the row is checked for being in view; the column has to
// be scrolled in beforehand.
bool qt_click_column(const ColumnListView* list, int32 fullIndex, int32 column)
{
    ColumnListTreeView* tree = tree_of(list);
    if (tree == nullptr)
        return false;
    const std::optional<QRect> band = row_band(tree, fullIndex);
    if (!band)
        return false;
    // The section position already allows for sideways scrolling: a column at 120, 80 wide, is
    // clicked at 160, or at 110 after scrolling by 50.
    const int x
        = tree->header()->sectionViewportPosition(column) + tree->header()->sectionSize(column) / 2;
    QTest::mouseClick(
        tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, band->center().y()));
    return true;
}

void qt_scroll_list_to(const ColumnListView* list, int x, int y)
{
    if (ColumnListTreeView* tree = tree_of(list)) {
        // The scroll bars clamp the values to their range, so an overlarge number goes to the end.
        tree->horizontalScrollBar()->setValue(x);
        tree->verticalScrollBar()->setValue(y);
    }
}

void qt_drag_column_width(const ColumnListView* list, int32 column, int width)
{
    // resizeSection emits the same sectionResized signal as dragging the header's edge, so
    // listeners react as they do to the user.
    if (ColumnListTreeView* tree = tree_of(list))
        tree->header()->resizeSection(column, width);
}

int qt_column_width(const ColumnListView* list, int32 column)
{
    ColumnListTreeView* tree = tree_of(list);
    return tree != nullptr ? tree->header()->sectionSize(column) : -1;
}

BPoint qt_viewport_origin_on_screen(const ColumnListView* list)
{
    ColumnListTreeView* tree = tree_of(list);
    if (tree == nullptr)
        return BPoint(-1, -1);
    const QPoint origin = tree->viewport()->mapToGlobal(QPoint(0, 0));
    return BPoint(origin.x(), origin.y());
}

int qt_whole_rows_in_view(const ColumnListView* list)
{
    ColumnListTreeView* tree = tree_of(list);
    if (tree == nullptr || !tree->isVisible())
        return 0;
    const QRect area = tree->viewport()->rect();
    int whole = 0;
    for (QModelIndex at = tree->indexAt(QPoint(0, 0)); at.isValid(); at = tree->indexBelow(at)) {
        const QRect row = tree->visualRect(at);
        if (row.top() >= area.bottom())
            break;
        if (row.top() >= area.top() && row.bottom() <= area.bottom())
            ++whole;
    }
    return whole;
}

int qt_viewport_width(const ColumnListView* list)
{
    ColumnListTreeView* tree = tree_of(list);
    return tree != nullptr ? tree->viewport()->width() : -1;
}

// Letters stand for navigation keys and are not typed as text; an unlisted letter does nothing.
void qt_press_list_key(const ColumnListView* list, char key)
{
    ColumnListTreeView* tree = tree_of(list);
    if (tree == nullptr)
        return;
    Qt::Key qtKey = Qt::Key_unknown;
    switch (key) {
    case 'U':
        qtKey = Qt::Key_Up;
        break;
    case 'D':
        qtKey = Qt::Key_Down;
        break;
    case 'L':
        qtKey = Qt::Key_Left;
        break;
    case 'R':
        qtKey = Qt::Key_Right;
        break;
    case 'H':
        qtKey = Qt::Key_Home;
        break;
    case 'E':
        qtKey = Qt::Key_End;
        break;
    case ' ':
        qtKey = Qt::Key_Space;
        break;
    default:
        return;
    }
    QTest::keyClick(tree, qtKey);
}

// False also covers a missing tree, so it does not by itself prove that the row is collapsed.
bool qt_is_row_expanded(const ColumnListView* list, int32 fullIndex)
{
    ColumnListTreeView* tree = tree_of(list);
    return tree != nullptr && tree->isExpanded(tree->ListModel()->IndexOfRow(fullIndex));
}

std::vector<int32> qt_shown_rows(const ColumnListView* list)
{
    std::vector<int32> rows;
    ColumnListTreeView* tree = tree_of(list);
    if (tree == nullptr)
        return rows;
    // indexBelow steps through the rows as laid out, skipping those under collapsed parents but
    // including those scrolled out of view. The result is in display order.
    for (QModelIndex index = tree->model()->index(0, 0); index.isValid();
         index = tree->indexBelow(index))
        rows.push_back(static_cast<int32>(index.internalId()));
    return rows;
}

// Counting starts with the first call, which therefore returns 0. Later calls return the rows
// reported since the call before. A row reported twice counts twice.
int qt_take_changed_row_reports(const ColumnListView* list)
{
    ColumnListTreeView* tree = tree_of(list);
    if (tree == nullptr)
        return 0;
    // The count lives on the view itself, so it goes with the view.
    static const char* const kCount = "gleanfold.changedRowReports";
    if (!tree->property(kCount).isValid()) {
        QObject::connect(tree->model(), &QAbstractItemModel::dataChanged, tree,
            [tree](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                // The range includes both ends: a report for rows 2 to 5 adds 4.
                tree->setProperty(
                    kCount, tree->property(kCount).toInt() + bottomRight.row() - topLeft.row() + 1);
            });
    }
    const int count = tree->property(kCount).toInt();
    // Besides restarting the count, this makes the property valid, which keeps the next call from
    // connecting a second time and doubling the numbers.
    tree->setProperty(kCount, 0);
    return count;
}

std::string qt_drawn_cell_text(const ColumnListView* list, int32 fullIndex, int32 column)
{
    ColumnListTreeView* tree = tree_of(list);
    return tree != nullptr ? tree->DrawnText(fullIndex, column).toStdString() : std::string();
}

std::string qt_row_tooltip(const ColumnListView* list, int32 fullIndex, int32 column)
{
    ColumnListTreeView* tree = tree_of(list);
    if (tree == nullptr)
        return {};
    const std::optional<QRect> band = row_band(tree, fullIndex);
    if (!band)
        return {};
    const int x
        = tree->header()->sectionViewportPosition(column) + tree->header()->sectionSize(column) / 2;
    const QPoint at(x, band->center().y());
    QToolTip::hideText();
    // Sending the event directly avoids the hover delay. It carries the point twice: in viewport
    // coordinates to find the cell, and in screen coordinates to place the tip.
    QHelpEvent event(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(tree->viewport(), &event);
    if (!qt_wait_for([] { return QToolTip::isVisible(); }, 2000))
        return {};
    return qt_shown_tooltip();
}

std::string qt_shown_tooltip()
{
    if (!QToolTip::isVisible())
        return {};
    QTextDocument shown;
    // Tooltips may hold rich text, so the text is parsed as HTML and only the readable words are
    // returned. Plain text takes the same way, so its runs of white space collapse.
    shown.setHtml(QToolTip::text());
    return shown.toPlainText().toStdString();
}
