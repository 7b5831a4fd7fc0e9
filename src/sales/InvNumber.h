#pragma once
// Invoice numbers by series: the step that turns a number into the next one of its series
// (a prefix up to the last non-digit, then a run of digits counted on as decimal text), the
// repetition of it until a number no invoice has, and the proposal of the next free number
// of every series from the invoice file. The invoice dialog and the recurring-invoice tool
// share them. UI thread only (they read through the caller's open invoice file).
#include "data/Inv_Dat.h"
#include "data/TxBtrieve.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

namespace vx {

// The longest number an invoice keeps.
constexpr int kInvoiceNumberLength = 20;

// aDigits (decimal digits only) plus one, as long as it must be: "099" -> "100", "" -> "1".
QString incrementDigitText(const QString& aDigits);

// One step: blanks around aNumber dropped; prefix, the blanks at its end and the zeros that
// lead the digits kept, the rest of the digits plus one; a number that grows a digit takes
// the place of one leading zero, else of one such blank. A result longer than
// kInvoiceNumberLength loses the character where aNumber's last non-digit stood (the first
// character when aNumber is all digits).
QString nextInvoiceNumber(const QString& aNumber);

// nextInvoiceNumber repeated until aTaken says no invoice has the number.
QString firstFreeInvoiceNumber(const QString& aNumber, const std::function<bool(const QString&)>& aTaken);

// Keeps an invoice file's record buffer, key buffer, key number and browse position, and
// gives them back with the engine's place on aRef (0 = none) when it goes, however the
// reading in between ends.
class InvoiceFileState {
public:
    InvoiceFileState(TxBtrieve& aFile, int32_t aRef);
    ~InvoiceFileState();
    InvoiceFileState(const InvoiceFileState&) = delete;
    InvoiceFileState& operator=(const InvoiceFileState&) = delete;

private:
    TxBtrieve& file_;
    int32_t ref_;
    TKeyNumber key_;
    ld_position_type position_;
    std::vector<uint8_t> record_;
    TKeyBuff keyBuff_{};
};

// Whether an invoice of that number exists (the number key, exact, key only).
bool invoiceNumberTaken(TxBtrieve& aInvoices, const QString& aNumber);

// A document's number as typed (aText) for its save: without its trailing blanks and at most
// aLength marks; none is error 1087, and one other than aOld that aTaken finds in aFile (whose
// buffers and place on aRef are kept meanwhile) is error 1094.
long_code_type checkedDocumentNumber(const QString& aText, int aLength, const long_code_type& aOld, TxBtrieve& aFile,
                                     int32_t aRef,
                                     const std::function<bool(const QString&, const long_code_type&)>& aTaken);

struct InvoiceNumberProposal {
    QStringList Candidates;  // first free numbers, each once, in the order found
    int Shown = -1;          // the candidate to show; -1 with no candidate
};

// The candidates of aInvoices: aText first when given, the latest-dated invoice's number
// ("0" in an empty file), then the greatest number below each letter 'A' to 'Z', each
// advanced to its first free number. The one shown is the first that holds the latest
// invoice's number less its last character, else the first; with aText the latest invoice
// is aCurrent (the source of a copy), else the latest-dated of aCurrent and those read.
// The file's record buffer, key number, engine position (aCurrentRef, 0 = none) and browse
// position are given back as they were, also when a read fails.
InvoiceNumberProposal proposeInvoiceNumbers(TxBtrieve& aInvoices, const QString& aText,
                                            const invoice_header_record_type& aCurrent, int32_t aCurrentRef);

}  // namespace vx
