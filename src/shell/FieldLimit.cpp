/*
 * Guards edits of limited length and words the messages about it. Both messages take the field's
 * name from fieldCaption, which tries sources from the surest to the vaguest: a grid column's
 * title, a buddy label, the layouts around the edit, labels placed near it and last its hint. The
 * helpers in fieldlimit do the single searches and return an empty string for "not found", which
 * sends the search on to the next source.
 */
#include "shell/FieldLimit.h"

#include "data/LtPlural.h"
#include "shell/MyDlgs.h"

#include <QAbstractItemView>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>

#include <climits>

namespace vx {

namespace fieldlimit {

// Strips what belongs to the label and not to the name: "&Pareigos :" loses the ampersand, then
// the colon, and the second trim takes the space that stood before the colon. Every ampersand
// goes, not only the first.
QString cleaned(QString aCaption)
{
    aCaption.remove(QLatin1Char('&'));
    aCaption = aCaption.trimmed();
    while (aCaption.endsWith(QLatin1Char(':')))
        aCaption.chop(1);
    return aCaption.trimmed();
}

QString labelText(const QWidget* w)
{
    const auto* label = qobject_cast<const QLabel*>(w);
    return label ? cleaned(label->text()) : QString();
}

// The label of the edit's row in a form layout, or of the cell left of it in a grid.
QString layoutCaption(const QLayout* aLayout, const QWidget* aEdit)
{
    if (!aLayout)
        return {};
    // A form row without a usable label does not end the search; the nested layouts below are
    // still tried.
    if (const auto* form = qobject_cast<const QFormLayout*>(aLayout))
        if (const QString text = labelText(form->labelForField(const_cast<QWidget*>(aEdit))); !text.isEmpty())
            return text;
    if (const auto* grid = qobject_cast<const QGridLayout*>(aLayout)) {
        const int index = grid->indexOf(aEdit);
        if (index >= 0) {
            int row = 0, col = 0, rows = 0, cols = 0;
            grid->getItemPosition(index, &row, &col, &rows, &cols);
            // Only the cell directly left counts. Once the edit is found in this grid the answer
            // is final, even when empty, because no nested layout can hold the same edit.
            if (col > 0)
                if (QLayoutItem* left = grid->itemAtPosition(row, col - 1))
                    return labelText(left->widget());
            return {};
        }
    }
    // Items that are widgets or spacers have no layout, and the null check at the top turns them
    // into an empty result.
    for (int i = 0; i < aLayout->count(); ++i)
        if (const QString text = layoutCaption(aLayout->itemAt(i)->layout(), aEdit); !text.isEmpty())
            return text;
    return {};
}

// A label of the same parent on the edit's line and left of it, else just above it.
QString placedCaption(const QWidget* aEdit)
{
    const QWidget* parent = aEdit->parentWidget();
    if (!parent)
        return {};
    const QRect e = aEdit->geometry();
    const QLabel* best = nullptr;
    int bestGap = INT_MAX;
    bool bestBeside = false;
    for (const QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (label->isHidden() || cleaned(label->text()).isEmpty())
            continue;
        const QRect l = label->geometry();
        // Two pixels of overlap are allowed: with the edit's left at 100, a label ending at 101
        // still counts as beside it, with a gap of -1. The label must also share some height with
        // the edit.
        const bool beside = l.right() <= e.left() + 2 && l.bottom() >= e.top() && l.top() <= e.bottom();
        const bool above = l.bottom() <= e.top() + 2 && l.right() >= e.left() && l.left() <= e.right() &&
                           e.top() - l.bottom() <= e.height();
        if (!beside && !above)
            continue;
        const int gap = beside ? e.left() - l.right() : e.top() - l.bottom();
        // A label beside the edit beats one above it whatever the distance: a gap of 40 beside
        // wins over 3 above. The gap decides only between labels of the same kind.
        if ((beside && !bestBeside) || ((beside == bestBeside) && gap < bestGap)) {
            best = label;
            bestGap = gap;
            bestBeside = beside;
        }
    }
    return best ? cleaned(best->text()) : QString();
}

QString chars(int aCount) { return LtForm(aCount, u"ženklo", u"ženklų", u"ženklų"); }

}  // namespace fieldlimit

QString fieldCaption(const QWidget* aEdit)
{
    using namespace fieldlimit;
    // A grid's cell editor: its column's title.
    for (const QWidget* w = aEdit->parentWidget(); w; w = w->parentWidget())
        if (const auto* view = qobject_cast<const QAbstractItemView*>(w)) {
            // Inside an item view the search ends here, so a view without a current cell gives no
            // name instead of the view's own label.
            if (!view->model() || !view->currentIndex().isValid())
                return {};
            return cleaned(view->model()->headerData(view->currentIndex().column(), Qt::Horizontal).toString());
        } else if (w->isWindow()) {
            break;
        }
    for (const QLabel* label : aEdit->window()->findChildren<QLabel*>())
        if (label->buddy() == aEdit)
            return labelText(label);
    // Climbs from the nearest parent to the window, so the innermost layout that knows the edit
    // names it.
    for (const QWidget* w = aEdit->parentWidget(); w; w = w->parentWidget()) {
        if (const QString text = layoutCaption(w->layout(), aEdit); !text.isEmpty())
            return text;
        if (w->isWindow())
            break;
    }
    if (const QString text = placedCaption(aEdit); !text.isEmpty())
        return text;
    const QString hint = aEdit->property("TextHint").isValid() ? aEdit->property("TextHint").toString()
                                                                 : aEdit->toolTip().section(QLatin1Char('\n'), 0, 0);
    // A hint that itself states the limit is no name; used as one, it would put a sentence about
    // the limit inside another.
    return hint.startsWith(QStringLiteral("Laukas talpina")) ? QString() : cleaned(hint);
}

QString turnedAwayNote(const QLineEdit* aEdit)
{
    const int max = aEdit->maxLength();
    const QString caption = fieldCaption(aEdit);
    const QString field = caption.isEmpty() ? QStringLiteral("Laukas") : QStringLiteral("Laukas „%1“").arg(caption);
    return QStringLiteral("%1 talpina iki %2 %3; kas netelpa, neįrašoma.").arg(field).arg(max).arg(fieldlimit::chars(max));
}

bool pasteFits(QLineEdit* aEdit, QClipboard::Mode aMode)
{
    // 32767 is the default maximum length of a QLineEdit, so such an edit counts as unlimited.
    // Read-only and masked edits are also passed without a check or message.
    if (!aEdit || aEdit->isReadOnly() || aEdit->maxLength() >= 32767 || !aEdit->inputMask().isEmpty())
        return true;
    const QString pasted = QGuiApplication::clipboard()->text(aMode);
    // Only a clipboard paste is counted as replacing the selection. With a limit of 10, 8
    // characters present, 3 selected and 5 pasted, 8 - 3 + 5 = 10 fits; in the other modes 8 + 5 =
    // 13 is refused.
    const qsizetype replaced = aMode == QClipboard::Clipboard ? aEdit->selectedText().size() : 0;
    const qsizetype would = aEdit->text().size() - replaced + pasted.size();
    if (would <= aEdit->maxLength())
        return true;
    const QString caption = fieldCaption(aEdit);
    const QString field = caption.isEmpty() ? QStringLiteral("Laukas") : QStringLiteral("Laukas „%1“").arg(caption);
    ShowError(QStringLiteral("%1 talpina iki %2 %3, o su įklijuojamu tekstu jame būtų %4: tekstas neįklijuotas.")
                  .arg(field)
                  .arg(aEdit->maxLength())
                  .arg(fieldlimit::chars(aEdit->maxLength()))
                  .arg(LtCount(would, u"ženklas", u"ženklai", u"ženklų")));
    return false;
}

}  // namespace vx
