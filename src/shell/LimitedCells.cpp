/*
 * Takes the base delegate's editor and, when it is a line edit in a cell with a limit, adds the
 * length limit, its hint, a notice on refused input and, if asked, capitals. The limit is looked
 * up once, as the editor is created.
 */
#include "shell/LimitedCells.h"

#include "data/KBL.h"
#include "shell/Lookup.h"

#include <QLineEdit>
#include <QToolTip>

namespace vx {

LimitedCells::LimitedCells(LimitOf aLimitOf, QObject* aParent) : QStyledItemDelegate(aParent), limitOf_(std::move(aLimitOf)) {}

QString LimitedCells::hint(const CellLimit& aLimit)
{
    if (aLimit.MaxLength <= 0)
        return {};
    const QString limit = TLookupForm::LengthLimitNotice(aLimit.MaxLength);
    return aLimit.Upper ? limit + QStringLiteral(" Raidės rašomos didžiosios.") : limit;
}

QWidget* LimitedCells::createEditor(QWidget* aParent, const QStyleOptionViewItem& aOption,
                                    const QModelIndex& aIndex) const
{
    QWidget* editor = QStyledItemDelegate::createEditor(aParent, aOption, aIndex);
    auto* edit = qobject_cast<QLineEdit*>(editor);
    const CellLimit limit = limitOf_ ? limitOf_(aIndex.row(), aIndex.column()) : CellLimit{};
    // Upper counts only together with a positive MaxLength; without one the base editor is
    // returned unchanged.
    if (!edit || limit.MaxLength <= 0)
        return editor;
    edit->setMaxLength(limit.MaxLength);
    edit->setToolTip(hint(limit));
    connect(edit, &QLineEdit::inputRejected, edit, [edit] {
        // Qt also rejects input for other reasons, such as a validator; below the limit the length
        // notice would be untrue.
        if (edit->text().size() < edit->maxLength())
            return;
        QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())),
                           TLookupForm::LengthLimitNotice(edit->maxLength()), edit);
        if (auto* form = qobject_cast<TLookupForm*>(edit->window()))
            form->SayTurnedAway(edit);
    });
    if (limit.Upper)
        connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& aText) {
            // setText moves the cursor to the end, so its place is put back; it does not emit
            // textEdited, so this handler is not re-entered.
            const int at = edit->cursorPosition();
            edit->setText(LtUpperCase(aText));
            edit->setCursorPosition(at);
        });
    return editor;
}

}  // namespace vx
