/*
 * Measures and places the items with one shared walk: heightForWidth runs place without applying,
 * and setGeometry runs it again to move the items. Both passes work from the items' size hints, so
 * they break the rows alike at the same width. The layout owns its items until takeAt hands them
 * out.
 */
#include "shell/RibbonFlow.h"

#include <QWidget>
#include <algorithm>

RibbonFlowLayout::RibbonFlowLayout(QWidget* aParent, int aSpacing) : QLayout(aParent), spacing_(aSpacing) {}

RibbonFlowLayout::~RibbonFlowLayout()
{
    // takeAt answers null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void RibbonFlowLayout::addItem(QLayoutItem* aItem) { items_.append(aItem); }

int RibbonFlowLayout::count() const { return int(items_.size()); }

// QList::value gives a null pointer for an index out of range, as Qt expects from a layout.
QLayoutItem* RibbonFlowLayout::itemAt(int aIndex) const { return items_.value(aIndex); }

QLayoutItem* RibbonFlowLayout::takeAt(int aIndex)
{
    return aIndex >= 0 && aIndex < items_.size() ? items_.takeAt(aIndex) : nullptr;
}

Qt::Orientations RibbonFlowLayout::expandingDirections() const { return {}; }

bool RibbonFlowLayout::hasHeightForWidth() const { return true; }

int RibbonFlowLayout::heightForWidth(int aWidth) const { return place(QRect(0, 0, aWidth, 0), false); }

QSize RibbonFlowLayout::minimumSize() const
{
    // As narrow as the widest group: a narrower window than that scrolls.
    QSize size;
    for (const QLayoutItem* item : items_)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize RibbonFlowLayout::sizeHint() const
{
    // One row when there is room for it.
    int width = 0, height = 0;
    for (const QLayoutItem* item : items_) {
        // Spacing goes only between items: widths 50 and 70 with spacing 6 give 50 + 76 = 126.
        width += item->sizeHint().width() + (width > 0 ? spacing_ : 0);
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void RibbonFlowLayout::setGeometry(const QRect& aRect)
{
    QLayout::setGeometry(aRect);
    place(aRect, true);
}

int RibbonFlowLayout::place(const QRect& aRect, bool aApply) const
{
    const QRect area = aRect.marginsRemoved(contentsMargins());
    int x = area.x(), y = area.y(), rowHeight = 0;
    for (QLayoutItem* item : items_) {
        const QSize size = item->sizeHint();
        // The first item of a row stays even when it is too wide, so no empty row arises.
        // QRect::right() is one less than x + width, hence the + 1: in an area 100 wide from 0, an
        // item of 44 at x 56 ends at 100 and still fits.
        if (x > area.x() && x + size.width() > area.right() + 1) {
            x = area.x();
            y += rowHeight + spacing_;
            rowHeight = 0;
        }
        if (aApply)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + spacing_;
        rowHeight = std::max(rowHeight, size.height());
    }
    return y + rowHeight - aRect.y() + contentsMargins().bottom();
}
