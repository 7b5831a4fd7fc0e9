#pragma once
// The caption a person reads for a field on a shown window: the nearest visible label of the
// same parent on the field's row to its left, or the nearest one above that covers the field's
// column. "(none)" when there is none, so that a table of expected captions names the gap.
#include <QLabel>
#include <QRect>
#include <QString>
#include <QWidget>

#include <climits>

namespace vx::test {

inline QString captionNear(const QWidget* aField, bool aAbove)
{
    const QRect field = aField->geometry();
    const QLabel* best = nullptr;
    int bestGap = INT_MAX;
    for (const QLabel* label : aField->parentWidget()->findChildren<const QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (!label->isVisibleTo(aField->window()) || label->text().isEmpty())
            continue;
        const QRect r = label->geometry();
        int gap = INT_MAX;
        if (aAbove && r.bottom() < field.top() && r.left() <= field.right() && r.right() >= field.left())
            gap = field.top() - r.bottom();
        else if (!aAbove && r.right() < field.left() && r.top() <= field.center().y() && r.bottom() >= field.center().y())
            gap = field.left() - r.right();
        if (gap < bestGap) {
            bestGap = gap;
            best = label;
        }
    }
    return best ? best->text().remove(u'&') : QStringLiteral("(none)");
}

inline QString captionBeside(const QWidget* aField) { return captionNear(aField, false); }
inline QString headingAbove(const QWidget* aField) { return captionNear(aField, true); }

}  // namespace vx::test
