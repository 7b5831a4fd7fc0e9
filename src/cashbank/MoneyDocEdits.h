#pragma once
// What the money-document dialogs share in their edits: codes typed in capitals, the shade
// of an edit, a record found by its code on key 1, and the amount in words of a typed
// amount. UI thread only (reads the loaded "CURRENCIES").
#include "data/KBL.h"
#include "data/TxBtrieve.h"

#include <QColor>
#include <QString>
#include <QValidator>
#include <cstring>

class QWidget;

namespace vx {

// Codes are typed in capitals.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override;
};

QColor windowColour();

// A record of a file by its code on key 1 (NUL-padded to aLength), into aRecord.
template <class R>
bool findByCode(TxBtrieve* aFile, const QString& aCode, int aLength, R& aRecord)
{
    if (!aFile || aCode.isEmpty())
        return false;
    TKeyBuff key{};
    const QByteArray code = String2Kbl(aCode).left(aLength);
    std::memcpy(key, code.constData(), std::size_t(code.size()));
    int32_t ref = 0;
    aFile->FindRecord(TKeyNumber{1}, key, ref, &aRecord);
    return aFile->IsamOK;
}

// The code of a settings record at a byte offset (10 bytes, up to the first NUL, trimmed).
QString settingsCodeAt(const QByteArray& aRecord, int aAt);

// Whether the books are kept in litas and shown in euros (home currency "€").
bool euroSignBooks();
// The amount text in Lithuanian words with the unit and cent words of aCurrency, or, with
// aEuroWords, rounded to cents in euros; first letter in capitals. False for a text that
// is no amount.
bool amountInWords(const QString& aAmount, const QString& aCurrency, bool aEuroWords, QString& aWords);

}  // namespace vx
