/*
 * Matches the sender by address against three controls, moves the focus to the field behind the
 * match and turns what that field holds into a key string. Any other sender gives an empty start
 * with None.
 */
#include "shell/DocumentListStart.h"

#include "data/DUtils.h"
#include "data/KBL.h"
#include "shell/mmDropDownPanel.h"

#include <QComboBox>
#include <QLineEdit>

namespace vx {

DocumentListStart documentListStart(const QObject* aSender, const QObject* aNumberButton, QComboBox* aNumber,
                                    const QObject* aDateButton, TDemoDate* aDate, QLineEdit* aParty)
{
    QByteArray key;
    DocumentListFrom from = DocumentListFrom::None;
    if (aSender == aNumberButton) {
        from = DocumentListFrom::Number;
        aNumber->setFocus();
        // The cut follows the conversion, so 20 counts converted bytes.
        key = String2Kbl(aNumber->currentText()).left(20);
    } else if (aSender == aDateButton) {
        from = DocumentListFrom::Date;
        if (aDate->GetControl())
            aDate->GetControl()->setFocus();
        const int32_t date = DateTime2IntDate(aDate->Date());
        // The integer's bytes are copied as they lie in memory, not as readable digits.
        key = QByteArray(reinterpret_cast<const char*>(&date), sizeof date);
    } else if (aSender == aParty) {
        from = DocumentListFrom::Party;
        aParty->setFocus();
        key = String2Kbl(aParty->text()).left(10);
    } else {
        return {};
    }
    return {from, Kbl2String(key)};
}

}  // namespace vx
