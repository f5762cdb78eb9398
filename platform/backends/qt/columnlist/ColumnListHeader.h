#pragma once
// The column list's header: a column whose header merges with the next one
// shares one section with it, without a divider; the label of the group stands
// above its own column.

#include <QHeaderView>

#include <vector>

class ColumnListHeader : public QHeaderView {
public:
    explicit ColumnListHeader(QWidget* parent = nullptr);

    // For each column, whether it merges with the column to its right.
    void SetMergesRight(std::vector<bool> mergesRight);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    bool MergesRight(int column) const;

    std::vector<bool> fMergesRight;
};
