#pragma once
// Where a document dialog's list of its documents starts, from the control that opened it: the
// number box's button (its text, 20 bytes), the date's button (the date's four key bytes) or
// the party's edit (its code, 10 bytes). The control behind the button takes the focus.
#include <QString>

class QObject;
class QComboBox;
class QLineEdit;
class TDemoDate;

namespace vx {

enum class DocumentListFrom { None, Number, Date, Party };

struct DocumentListStart {
    DocumentListFrom From = DocumentListFrom::None;
    QString Key;
};

DocumentListStart documentListStart(const QObject* aSender, const QObject* aNumberButton, QComboBox* aNumber,
                                    const QObject* aDateButton, TDemoDate* aDate, QLineEdit* aParty);

}  // namespace vx
