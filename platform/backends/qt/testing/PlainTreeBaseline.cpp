/*
 * Measures how long a QTreeView takes to fill, show and toggle a tree given as rows with level
 * numbers. The model turns the levels into parent and child tables in one pass, and then answers
 * the view from those tables alone. Each model index carries the row's position in the input as
 * its internal id, and -1 stands for the invisible root. The timing function uses PaintWatch to
 * stop the clock only after a paint.
 */
#include "PlainTreeBaseline.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPixmap>
#include <QTreeView>

#include "PaintWatch.h"

namespace {

// A tree of rows in pre-order, as simple as a model can be: parents and
// children by index, texts as QStrings, two shared pixmaps.
class SimpleTreeModel : public QAbstractItemModel {
public:
    explicit SimpleTreeModel(const std::vector<BenchRow>& rows) : fFolder(16, 16), fPage(16, 16)
    {
        fFolder.fill(Qt::darkYellow);
        fPage.fill(Qt::white);
        fParent.reserve(rows.size());
        fRowInParent.reserve(rows.size());
        // One list more than there are rows, because slot 0 holds the top-level rows.
        fChildren.resize(rows.size() + 1);
        std::vector<int> chain;
        for (size_t i = 0; i < rows.size(); ++i) {
            // The chain holds the open ancestors of the current row; whatever is not shallower
            // than the row cannot be its parent. With levels 0, 1, 2, 1 the chain before row 3 is
            // 0, 1, 2; rows 2 and 1 are popped and row 0 becomes the parent.
            while (!chain.empty() && rows[static_cast<size_t>(chain.back())].level >= rows[i].level)
                chain.pop_back();
            const int parent = chain.empty() ? -1 : chain.back();
            chain.push_back(static_cast<int>(i));
            auto& siblings = fChildren[static_cast<size_t>(parent + 1)];
            fParent.push_back(parent);
            // Taken before the push, so the size is the row's own position: in the example above
            // row 3 gets 1, after row 1.
            fRowInParent.push_back(static_cast<int>(siblings.size()));
            siblings.push_back(static_cast<int>(i));
            fTitle.push_back(QString::fromStdString(rows[i].title));
            fUrl.push_back(QString::fromStdString(rows[i].url));
            fIsFolder.push_back(rows[i].folder);
        }
    }

    QModelIndex index(int row, int column, const QModelIndex& parent) const override
    {
        // An invalid parent has Id -1 and so selects slot 0, the top level.
        const auto& siblings = fChildren[static_cast<size_t>(Id(parent) + 1)];
        if (row < 0 || row >= static_cast<int>(siblings.size()) || column < 0 || column >= 5)
            return {};
        return createIndex(row, column, static_cast<quintptr>(siblings[static_cast<size_t>(row)]));
    }
    QModelIndex parent(const QModelIndex& child) const override
    {
        if (!child.isValid())
            return {};
        const int parent = fParent[child.internalId()];
        if (parent < 0)
            return {};
        // Parents are given in column 0, the one column for which rowCount reports children.
        return createIndex(
            fRowInParent[static_cast<size_t>(parent)], 0, static_cast<quintptr>(parent));
    }
    int rowCount(const QModelIndex& parent) const override
    {
        if (parent.isValid() && parent.column() != 0)
            return 0;
        return static_cast<int>(fChildren[static_cast<size_t>(Id(parent) + 1)].size());
    }
    int columnCount(const QModelIndex&) const override { return 5; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The id is used unchecked as a position in the tables, so the index must be a valid one
        // made by this model.
        const size_t row = index.internalId();
        if (role == Qt::DisplayRole && index.column() == 3)
            return fTitle[row];
        if (role == Qt::DisplayRole && index.column() == 4)
            return fUrl[row];
        if (role == Qt::DecorationRole && index.column() == 1)
            return fPage;
        if (role == Qt::DecorationRole && index.column() == 2)
            return fIsFolder[row] ? fFolder : fPage;
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        return section == 3 ? QStringLiteral("Title")
            : section == 4  ? QStringLiteral("URL")
                            : QString();
    }

private:
    static int Id(const QModelIndex& index)
    {
        return index.isValid() ? static_cast<int>(index.internalId()) : -1;
    }

    QPixmap fFolder;
    QPixmap fPage;
    std::vector<int> fParent;
    std::vector<int> fRowInParent;
    std::vector<std::vector<int>> fChildren;  // by parent + 1; 0 is the top
    std::vector<QString> fTitle;
    std::vector<QString> fUrl;
    std::vector<bool> fIsFolder;
};

}  // namespace

PlainTreeTimes time_plain_tree_view(const std::vector<BenchRow>& rows)
{
    // Started before the model is built, so that filling it counts towards the show time.
    QElapsedTimer timer;
    timer.start();
    SimpleTreeModel model(rows);
    QTreeView view;
    view.setModel(&model);
    const int widths[] = { 20, 20, 20, 160, 300 };
    for (int column = 0; column < 5; ++column)
        view.header()->resizeSection(column, widths[column]);
    view.expandAll();
    view.resize(360, 320);
    // An item view paints its rows on the viewport, not on the view itself, so the viewport is
    // what has to be watched.
    PaintWatch watch(view.viewport());
    view.show();
    watch.WaitForPaint();
    PlainTreeTimes times { static_cast<double>(timer.nsecsElapsed()) / 1e9, 0 };

    const QModelIndex first = model.index(0, 0, {});
    timer.restart();
    view.collapse(first);
    watch.WaitForPaint();
    view.expand(first);
    watch.WaitForPaint();
    // Dividing by 2e9 turns nanoseconds into seconds and averages the two steps: 30,000,000 ns for
    // closing and opening gives 0.015 s.
    times.toggle = static_cast<double>(timer.nsecsElapsed()) / 2e9;
    return times;
}
