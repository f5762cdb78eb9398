#pragma once
// What assistive technology sees of a column list: a tree table of the shown
// rows whose cells are reported where the list draws them (an indented row's
// cells moved with its indent), are worked by their actions the way a click
// on them works (the list's own click rules), and hold the focus only on the
// current row's name cell while the list has the keyboard focus.

#include <QAccessibleWidget>

#include <map>
#include <utility>

#include <SupportDefs.h>

class ColumnListTreeView;

class ColumnListAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit ColumnListAccessible(ColumnListTreeView* view);
    ~ColumnListAccessible() override;

    // The cell of a full-list row, made on first asking; nullptr for a row
    // that is not shown or a column that does not exist.
    QAccessibleInterface* CellOf(int32 fullIndex, int32 column) const;
    // The rows were replaced: their cells go.
    void ForgetCells();

    void* interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int columnCount() const override;
    int rowCount() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return {}; }
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

    ColumnListTreeView* View() const;

private:
    // The child index of the header row's cells comes first, as in Qt's own
    // item views, so that the view's focus events name the same children.
    int HeaderRows() const;

    // By full-list row and column; the header's cells under row -1.
    mutable std::map<std::pair<int32, int32>, QAccessible::Id> fCells;
};

// The factory that gives a column list's tree view this interface.
QAccessibleInterface* column_list_accessible(const QString& className, QObject* object);
