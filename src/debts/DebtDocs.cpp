#include "debts/DebtDocs.h"

#include "data/Comps.h"
#include "data/Utils.h"

#include <cstring>

namespace {

constexpr int kPaddedDocLength = 20;  // blanks are added while the number is shorter

// Get-equal on the first key (the document number of invoices and purchases) into the
// file's own buffer.
bool findByNumber(TxBtrieve& aFile, const QByteArray& aNumber)
{
    TKeyBuff key{};
    std::memcpy(key, aNumber.constData(), std::min<std::size_t>(std::size_t(aNumber.size()), sizeof(long_code_type)));
    int32_t position = 0;
    aFile.FindRecord(keys::First, key, position, aFile.Data());
    return aFile.IsamOK;
}

bool looksUp(const long_doc_type& aDoc, db_type aOwnKind) { return aDoc.Db == 0 || aDoc.Db == aOwnKind; }

}  // namespace

bool FindInvoiceOfDoc(TxBtrieve& aInvoices, const long_doc_type& aDoc)
{
    aInvoices.IsamOK = false;
    if (!looksUp(aDoc, dbINVC))
        return false;
    const QByteArray stored = aDoc.Code.raw();
    QByteArray number = stored;
    bool found = findByNumber(aInvoices, number);
    while (!found && number.size() < kPaddedDocLength) {
        number.prepend(' ');
        found = findByNumber(aInvoices, number);
    }
    number = TrimA(stored);
    // The trimmed number itself is tried too: "123   " names the invoice "123".
    if (!found && number != stored)
        found = findByNumber(aInvoices, number);
    while (!found && number.size() < kPaddedDocLength) {
        number.append(' ');
        found = findByNumber(aInvoices, number);
    }
    return found;
}

bool FindPurchaseOfDoc(TxBtrieve& aPurchases, const long_doc_type& aDoc)
{
    aPurchases.IsamOK = false;
    if (!looksUp(aDoc, dbPCHD))
        return false;
    return findByNumber(aPurchases, aDoc.Code.raw());
}
