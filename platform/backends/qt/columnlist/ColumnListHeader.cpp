/*
 * Paints neighbouring header sections as one where their columns are marked as merging. Qt still
 * asks for sections singly, so each works out its whole group, draws the full group and clips it
 * to its own part; the parts join without a divider.
 */
#include "ColumnListHeader.h"

#include <QPainter>
#include <QStyleOptionHeader>

ColumnListHeader::ColumnListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) { }

void ColumnListHeader::SetMergesRight(std::vector<bool> mergesRight)
{
    if (mergesRight == fMergesRight)
        return;
    fMergesRight = std::move(mergesRight);
    viewport()->update();
}

// False for column -1 and for the last column, which is what stops both walks in paintSection at
// the edges.
bool ColumnListHeader::MergesRight(int column) const
{
    return column >= 0 && static_cast<size_t>(column) < fMergesRight.size()
        && fMergesRight[static_cast<size_t>(column)] && column + 1 < count();
}

void ColumnListHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // Widens to the whole group from any member. If columns 1 and 2 merge right, section 2 finds
    // first 1 and last 3, as do sections 1 and 3.
    int first = logicalIndex, last = logicalIndex;
    while (MergesRight(first - 1))
        --first;
    while (MergesRight(last))
        ++last;
    if (first == last) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // Each section of the group paints its part of one section spanning the group.
    const int left = sectionViewportPosition(first);
    const int right = sectionViewportPosition(last) + sectionSize(last);
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = QRect(left, rect.top(), right - left, rect.height());
    option.section = logicalIndex;
    option.position = QStyleOptionHeader::Middle;
    painter->save();
    painter->setClipRect(rect);
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    for (int column = first; column <= last; ++column) {
        const QString label
            = model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        if (label.isEmpty())
            continue;
        QStyleOptionHeader text = option;
        text.rect = style()->subElementRect(QStyle::SE_HeaderLabel, &option, this);
        // Keeps the style's left margin but starts at the label's own column. With the group at
        // 100, the label area at 104 and the column at 180, the text starts at 184.
        text.rect.setLeft(sectionViewportPosition(column) + (text.rect.left() - left));
        text.text = label;
        style()->drawControl(QStyle::CE_HeaderLabel, &text, painter, this);
    }
    painter->restore();
}
